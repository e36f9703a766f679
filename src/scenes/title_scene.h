// The title scene: on white, generated mesh 0 tumbling with a reflective
// two-unit texture and a faint black wire copy around it; over it three grey
// outlines, a black rule, the title in large dots and the credit line.
#pragma once

#include <string_view>

#include "sequencer/scene.h"
#include "sequencer/show_services.h"

class TitleScene : public Scene {
 public:
  // Right-aligned under the title: 44 characters, the last nine spaces, so the
  // visible words end 54 units left of the alignment point at pitch 1.
  static constexpr std::string_view CREDIT_LINE = "tibo varn of vexmor p r e s e n t s         ";

  explicit TitleScene(ShowServices& services) : show(services) {}

  int init() override { return doNothing(); }
  int render(const FrameInfo& info) override;
  int shutdown() override { return doNothing(); }

 private:
  ShowServices& show;
};
