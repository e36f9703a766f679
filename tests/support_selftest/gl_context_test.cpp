/*
 * Self-test of the shared headless context: after resetGlState, a red clear reads back as pure red
 * from the back buffer, with the 640x480 viewport resetGlState sets.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_test_context.h"

TEST(HeadlessGl, ClearColourReadsBackFromTheBackBuffer) {
  REQUIRE_GL();
  testsupport::resetGlState();
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  auto pixel = testsupport::readPixel(320, 240);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}
