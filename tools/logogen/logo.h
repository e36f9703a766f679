// The group's logo: a round emblem (rings, notches, a chevron and the name
// "VEXMOR" in a block font) on a dark grey ground, 256 x 256 grey bytes,
// row 0 first, anti-aliased by 4 x 4 supersampling. Deterministic.
#pragma once

#include <cstdint>
#include <vector>

namespace logogen {

constexpr int LOGO_SIZE = 256;

// 65,536 bytes: byte y * 256 + x is the grey value of pixel (x, y).
std::vector<std::uint8_t> drawLogo();

}  // namespace logogen
