/*
 * Builds a mipmap chain on the CPU from tightly packed unsigned bytes. buildMipmapChain copies the
 * image, box-resamples it with scaleImage to the power-of-two sides that mipmapBaseSize picks,
 * then appends halveLevel results until a 1x1 level is reached. The helpers only pass MipLevel
 * values between them and share no state.
 */
#include "mipmap_chain.h"

#include <algorithm>
#include <cmath>

namespace platform::web {

int mipmapBaseSize(int side, int maximumSize) {
  if (side <= 0) return 0;
  int power = 1;
  int value = side;
  // Each shift drops one low bit. Stopping at 1 rounds down, and stopping at 3 means the top two
  // bits were set, which rounds up. For example, 5 gives 2 then 1, so the result is 4; 6 gives 3,
  // so the result is 2 * 4 = 8; 12 gives 6 then 3, so the result is 16.
  for (;;) {
    if (value == 1) break;
    if (value == 3) {
      power *= 4;
      break;
    }
    value >>= 1;
    power *= 2;
  }
  while (power > maximumSize && power > 1) power /= 2;
  return power;
}

MipLevel halveLevel(const MipLevel& level, int components) {
  MipLevel next;
  next.width = std::max(1, level.width / 2);
  next.height = std::max(1, level.height / 2);
  next.pixels.resize(static_cast<std::size_t>(next.width) * next.height * components);
  // x, y and c are indices into the source level, not into the halved one.
  const auto texel = [&](int x, int y, int c) -> unsigned {
    return level.pixels[(static_cast<std::size_t>(y) * level.width + x) * components + c];
  };
  for (int y = 0; y < next.height; ++y) {
    for (int x = 0; x < next.width; ++x) {
      for (int c = 0; c < components; ++c) {
        unsigned value;
        if (level.width > 1 && level.height > 1) {
          // A 2x2 box, rounded to nearest.
          value = (texel(2 * x, 2 * y, c) + texel(2 * x + 1, 2 * y, c) + texel(2 * x, 2 * y + 1, c) +
                   texel(2 * x + 1, 2 * y + 1, c) + 2) /
                  4;
        } else if (level.width > 1) {
          // A pair, truncated (GLU's one-dimensional halving does not round).
          value = (texel(2 * x, y, c) + texel(2 * x + 1, y, c)) / 2;
        } else {
          // Only a column is left (width 1), so vertical pairs are averaged the same truncating
          // way, and x is always 0.
          value = (texel(x, 2 * y, c) + texel(x, 2 * y + 1, c)) / 2;
        }
        next.pixels[(static_cast<std::size_t>(y) * next.width + x) * components + c] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return next;
}

MipLevel scaleImage(const MipLevel& level, int components, int width, int height) {
  MipLevel out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * components);
  // Each destination texel covers a span of step source texels. Scaling 3 to 4 gives a step of
  // 0.75, so texel 1 covers [0.75, 1.5): a quarter of source texel 0 and a half of source texel 1.
  const double stepX = static_cast<double>(level.width) / width;
  const double stepY = static_cast<double>(level.height) / height;
  for (int y = 0; y < height; ++y) {
    const double y0 = y * stepY, y1 = y0 + stepY;
    for (int x = 0; x < width; ++x) {
      const double x0 = x * stepX, x1 = x0 + stepX;
      for (int c = 0; c < components; ++c) {
        double sum = 0, area = 0;
        for (int sy = static_cast<int>(std::floor(y0)); sy < y1 && sy < level.height; ++sy) {
          const double hy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
          for (int sx = static_cast<int>(std::floor(x0)); sx < x1 && sx < level.width; ++sx) {
            const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
            sum += wx * hy * level.pixels[(static_cast<std::size_t>(sy) * level.width + sx) * components + c];
            area += wx * hy;
          }
        }
        out.pixels[(static_cast<std::size_t>(y) * width + x) * components + c] =
            static_cast<std::uint8_t>(area > 0 ? sum / area : 0);
      }
    }
  }
  return out;
}

std::vector<MipLevel> buildMipmapChain(int width, int height, int components, const std::uint8_t* pixels) {
  std::vector<MipLevel> chain;
  if (width <= 0 || height <= 0 || components <= 0) return chain;
  MipLevel base;
  base.width = width;
  base.height = height;
  // The source must hold width * height * components bytes with no row padding.
  base.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * components);
  const int baseWidth = mipmapBaseSize(width, 1 << 16);
  const int baseHeight = mipmapBaseSize(height, 1 << 16);
  if (baseWidth != width || baseHeight != height) base = scaleImage(base, components, baseWidth, baseHeight);
  chain.push_back(std::move(base));
  while (chain.back().width > 1 || chain.back().height > 1) chain.push_back(halveLevel(chain.back(), components));
  return chain;
}

}  // namespace platform::web
