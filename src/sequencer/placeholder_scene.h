// A plainly labelled stand-in for a scene class that has not been built yet:
// it shows "placeholder" and the class name on a dark grey background.
#pragma once

#include <string>

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class PlaceholderScene : public Scene {
 public:
  PlaceholderScene(ShowServices& show, std::string className);
  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

 private:
  ShowServices& show;
  std::string label;
};
