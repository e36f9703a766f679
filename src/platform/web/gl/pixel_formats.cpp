/*
 * Converts unsigned-byte pixel rows between five formats and between row alignments. Each pixel
 * passes through an RGBA value, read by readPixel and written by writePixel, with source and
 * destination rows placed rowStride bytes apart. packedPixels wraps convertPixels to produce a new
 * buffer with alignment 1.
 */
#include "pixel_formats.h"

#include <GL/gl.h>

namespace platform::web {

int bytesPerPixel(unsigned format) {
  switch (format) {
    case GL_RGB:
      return 3;
    case GL_RGBA:
      return 4;
    case GL_LUMINANCE:
    case GL_ALPHA:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    default:
      return 0;
  }
}

std::size_t rowStride(int width, unsigned format, int alignment) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel(format));
  // An alignment of zero or less counts as 1. For example, 5 RGB pixels make 15 bytes, which round
  // up to 16 at alignment 4.
  const std::size_t a = alignment > 0 ? static_cast<std::size_t>(alignment) : 1;
  return (bytes + a - 1) / a * a;
}

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

Rgba readPixel(const std::uint8_t* p, unsigned format) {
  switch (format) {
    case GL_RGB:
      return {p[0], p[1], p[2], 255};
    case GL_RGBA:
      return {p[0], p[1], p[2], p[3]};
    case GL_LUMINANCE:
      return {p[0], p[0], p[0], 255};
    case GL_LUMINANCE_ALPHA:
      return {p[0], p[0], p[0], p[1]};
    case GL_ALPHA:
      return {0, 0, 0, p[0]};
    default:
      // This case is never reached from convertPixels, which returns early for unknown formats.
      return {0, 0, 0, 255};
  }
}

void writePixel(std::uint8_t* p, unsigned format, Rgba c) {
  switch (format) {
    case GL_RGB:
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
      break;
    case GL_RGBA:
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      break;
    case GL_LUMINANCE:
      // Luminance keeps red alone; green and blue are not mixed in.
      p[0] = c.r;
      break;
    case GL_LUMINANCE_ALPHA:
      p[0] = c.r, p[1] = c.a;
      break;
    case GL_ALPHA:
      p[0] = c.a;
      break;
    default:
      break;
  }
}

}  // namespace

void convertPixels(const std::uint8_t* source, unsigned sourceFormat, int sourceAlignment, std::uint8_t* destination,
                   unsigned destinationFormat, int destinationAlignment, int width, int height) {
  const int sourceBytes = bytesPerPixel(sourceFormat);
  const int destinationBytes = bytesPerPixel(destinationFormat);
  // When either format is unknown, or the image is empty, the destination is left entirely
  // untouched.
  if (sourceBytes == 0 || destinationBytes == 0 || width <= 0 || height <= 0) return;
  const std::size_t sourceStride = rowStride(width, sourceFormat, sourceAlignment);
  const std::size_t destinationStride = rowStride(width, destinationFormat, destinationAlignment);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + sourceStride * static_cast<std::size_t>(y);
    std::uint8_t* out = destination + destinationStride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      writePixel(out + x * destinationBytes, destinationFormat, readPixel(in + x * sourceBytes, sourceFormat));
    }
  }
}

std::vector<std::uint8_t> packedPixels(const std::uint8_t* source, unsigned sourceFormat, int sourceAlignment,
                                       unsigned destinationFormat, int width, int height) {
  // The buffer is sized for alignment-1 rows. A non-positive height, or an unknown destination
  // format (0 bytes per pixel), gives an empty buffer.
  std::vector<std::uint8_t> out(rowStride(width, destinationFormat, 1) *
                                static_cast<std::size_t>(height > 0 ? height : 0));
  convertPixels(source, sourceFormat, sourceAlignment, out.data(), destinationFormat, 1, width, height);
  return out;
}

}  // namespace platform::web
