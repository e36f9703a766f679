// A headless 640x480 OpenGL compatibility context for tests, made by the
// program's platform layer: SDL's offscreen driver on Mesa llvmpipe on Linux
// (no X server needed), a hidden window on Windows.
// The offscreen surface is single-buffered, so tests that read what a frame
// drew read GL_BACK explicitly (readPixel does).
#pragma once

#include <array>
#include <cstdint>

namespace testsupport {

// Creates the context on first use and keeps it current for the rest of the
// test process. Returns false (and the caller should GTEST_SKIP) only when no
// GL context can be had at all.
bool ensureGlContext();

// Resets the GL state a test may have changed: identity matrices, viewport
// 640x480, no texture bound, blend/depth/cull/texture off, clear to black.
void resetGlState();

// RGBA of the pixel at (x, y) in window coordinates (origin bottom-left).
std::array<std::uint8_t, 4> readPixel(int x, int y);

}  // namespace testsupport

// Use at the top of a test that needs GL.
#define REQUIRE_GL()                                                        \
  do {                                                                      \
    if (!::testsupport::ensureGlContext()) GTEST_SKIP() << "no GL context"; \
  } while (0)
