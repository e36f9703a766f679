#include "sequencer/loading_screen.h"

#include <GL/gl.h>

#include <cstdio>

#include "render/dot_text.h"
#include "shell/frame_presenter.h"

std::string loadingPercentText(int step, int total) {
  double percent = static_cast<double>(step) / static_cast<double>(total) * 100.0;
  char text[64];
  std::snprintf(text, sizeof text, "<%.2f|100.00>", percent);
  return text;
}

int showLoading(int step, int total, FramePresenter& presenter, TextPrinter& text) {
  presenter.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
  // Clears with whatever GL holds: transparent black before the first
  // presentation, the presenter's opaque black afterwards.
  glClear(GL_COLOR_BUFFER_BIT);
  // No projection is set: start-up runs on GL's initial identity matrices
  // with depth testing off.
  text.setColor(1.0f, 1.0f, 1.0f);
  text.setAlpha(1.0f);
  text.setDotSize(2.0f, 2.0f);
  text.print(320.0f, 270.0f, LOADING_TITLE, alignCenter);
  text.setDotSize(1.0f, 1.0f);
  text.print(320.0f, 281.0f, loadingPercentText(step, total), alignCenter);
  return presenter.present();
}
