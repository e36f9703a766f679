// Pixel rows between the program's formats and alignments and the tightly
// packed ones the WebGL side uses: texture uploads (any of the formats below,
// rows padded to GL_UNPACK_ALIGNMENT) and read-backs (WebGL reads RGBA; the
// program asks for GL_RGB rows padded to GL_PACK_ALIGNMENT). Plain CPU code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::web {

// Bytes per pixel of an unsigned-byte pixel format (GL_RGB, GL_RGBA,
// GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_ALPHA), 0 for any other.
int bytesPerPixel(unsigned format);
// Bytes from one row to the next: width * bytesPerPixel rounded up to alignment (1, 2, 4 or 8).
std::size_t rowStride(int width, unsigned format, int alignment);

// Converts width x height pixels between formats and row alignments. A
// component the source lacks is taken as GL does: luminance gives red, green
// and blue, a missing alpha is 255, a missing colour 0. Alpha dropped by the
// destination is lost; a luminance destination takes red. The destination
// padding bytes are left untouched.
void convertPixels(const std::uint8_t* source, unsigned sourceFormat, int sourceAlignment, std::uint8_t* destination,
                   unsigned destinationFormat, int destinationAlignment, int width, int height);

// The same, into a new tightly packed (alignment 1) buffer.
std::vector<std::uint8_t> packedPixels(const std::uint8_t* source, unsigned sourceFormat, int sourceAlignment,
                                       unsigned destinationFormat, int width, int height);

}  // namespace platform::web
