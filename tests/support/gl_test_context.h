// A headless 640x480 OpenGL compatibility context for tests, made by the
// program's platform layer: SDL's offscreen driver on Mesa llvmpipe on Linux
// (no X server needed), a hidden window on Windows.
// The offscreen surface is single-buffered, so tests that read what a frame
// drew read GL_BACK explicitly (readPixel does).
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace testsupport {

// Creates the context on first use and keeps it current for the rest of the
// test process. Returns false only when no GL context can be had at all (the
// caller then says GL_UNAVAILABLE).
bool ensureGlContext();

// Whether a missing GL context is a failure: on a CI machine (CI set, and not
// to "false" or "0") every GL test must run, so that a broken driver turns the
// run red instead of skipping its tests; elsewhere (a machine without a
// display) the GL tests are skipped.
inline bool glIsRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

// Resets the GL state a test may have changed: identity matrices, viewport
// 640x480, no texture bound, blend/depth/cull/texture off, clear to black.
void resetGlState();

// RGBA of the pixel at (x, y) in window coordinates (origin bottom-left).
std::array<std::uint8_t, 4> readPixel(int x, int y);

}  // namespace testsupport

// Ends the test (or the fixture's SetUp) that could not get its GL context:
// a failure where GL is required, a skip elsewhere.
#define GL_UNAVAILABLE(why)                                    \
  do {                                                         \
    if (::testsupport::glIsRequired()) {                       \
      GTEST_FAIL() << (why) << " (CI is set: GL is required)"; \
    } else {                                                   \
      GTEST_SKIP() << (why);                                   \
    }                                                          \
  } while (0)

// Use at the top of a test that needs the shared headless context.
#define REQUIRE_GL()                                                        \
  do {                                                                      \
    if (!::testsupport::ensureGlContext()) GL_UNAVAILABLE("no GL context"); \
  } while (0)
