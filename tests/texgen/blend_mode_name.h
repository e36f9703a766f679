// The canvas's blend operators as words, for the names of test cases.
#pragma once

#include <string>

#include "texgen/texture_canvas.h"

inline std::string blendModeName(char op) {
  switch (op) {
    case TextureCanvas::BLEND_SET:
      return "set";
    case TextureCanvas::BLEND_ADD:
      return "add";
    case TextureCanvas::BLEND_SUBTRACT:
      return "subtract";
    case TextureCanvas::BLEND_MULTIPLY:
      return "multiply";
    case TextureCanvas::BLEND_AVERAGE:
      return "average";
    case '\0':
      return "none";
    default:
      return std::string("unknown ") + op;
  }
}
