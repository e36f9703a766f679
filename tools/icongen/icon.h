// The program's icon, made from the group's logo: the round emblem in grey on
// a transparent ground (the corners outside the emblem), box-filtered down to
// the sizes the desktop asks for, PNG-compressed, and gathered into one .ico
// file. Integer arithmetic only: the same bytes on every build machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icongen {

// Pixels as 8-bit RGBA, row 0 first.
struct IconImage {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

// The 256 x 256 logo (grey bytes) as an RGBA image, its alpha the emblem's
// disc, anti-aliased by 4 x 4 supersampling.
IconImage emblemImage(const std::vector<std::uint8_t>& grey);

// `image` reduced to size x size: every target pixel averages the source
// pixels it covers (weighted by their alpha for the colour).
IconImage reduced(const IconImage& image, int size);

// A PNG file of the image (stb's encoder at a fixed level).
std::vector<std::uint8_t> pngFile(const IconImage& image);

// An .ico file holding the given PNG images (Windows Vista and later read
// PNG entries; 256 is stored as 0 in the directory).
std::vector<std::uint8_t> icoFile(const std::vector<IconImage>& images);

}  // namespace icongen
