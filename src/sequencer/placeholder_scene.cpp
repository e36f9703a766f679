/*
 * Draws a dark grey screen with the word placeholder and the scene's class name in lower case,
 * centred in 2D. It keeps no state between frames.
 */
#include "sequencer/placeholder_scene.h"

#include <cctype>

#include "render/dot_text.h"
#include "render/overlay.h"
#include "shell/frame_presenter.h"

// Lower-casing turns "FountainScene" into "fountainscene" for the dot font.
PlaceholderScene::PlaceholderScene(ShowServices& services, std::string className) : show(services) {
  // The dot font has lower-case letters only.
  for (char& c : className) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  label = std::move(className);
}

int PlaceholderScene::render(const FrameInfo& info) {
  show.presenter.clearColor = {0.15f, 0.15f, 0.15f, 1.0f};
  set2D();
  show.text.setColor(1.0f, 1.0f, 1.0f);
  show.text.setAlpha(1.0f);
  show.text.setDotSize(3.0f, 3.0f);
  show.text.print(320.0f, 200.0f, "placeholder", alignCenter);
  show.text.setDotSize(2.0f, 2.0f);
  show.text.print(320.0f, 250.0f, label, alignCenter);
  return 0;
}
