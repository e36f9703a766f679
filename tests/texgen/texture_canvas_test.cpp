// Pixel access, wrapping, blend operators, fill and create of TextureCanvas.
#include <gtest/gtest.h>

#include "blend_mode_name.h"
#include "case_names.h"
#include "texgen/texture_canvas.h"

namespace {

// Byte of pixel (x, y), channel c, read straight from storage.
int stored(const TextureCanvas& canvas, int x, int y, int c) {
  // Storage is row-major with three interleaved bytes per pixel. On a 256-wide canvas, pixel (2,
  // 1) channel 1 is byte (256 * 1 + 2) * 3 + 1 = 775. The size_t cast widens the product before it
  // is used as an index.
  return canvas.pixels()[(static_cast<std::size_t>(canvas.width()) * y + x) * 3 + c];
}

struct WrapCase {
  int x;
  int y;
  int storedX;  // the pixel that changes
  int storedY;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << "x " << c.x << " y " << c.y; }

class PutPixelWrap : public ::testing::TestWithParam<WrapCase> {};

// create zeroes the canvas and '=' stores the value unchanged. After one write, the single nonzero
// byte in storage must be channel 1 of the wrapped pixel. Reading through either the raw or the
// wrapped coordinates finds it.
TEST_P(PutPixelWrap, WritesTheWrappedPixelOnlyAndGetPixelReadsItBack) {
  const WrapCase& c = GetParam();
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(1);
  canvas.putPixel(c.x, c.y, 77);
  EXPECT_EQ(stored(canvas, c.storedX, c.storedY, 1), 77);
  EXPECT_EQ(canvas.getPixel(c.x, c.y), 77);
  EXPECT_EQ(canvas.getPixel(c.storedX, c.storedY), 77);
  int changed = 0;
  for (std::uint8_t byte : canvas.pixels()) changed += byte != 0;
  EXPECT_EQ(changed, 1) << "only one byte of one channel is written";
}

// Coordinates wrap modulo the size into 0..255, negatives included. For example, -1000 becomes
// -1000 + 4 * 256 = 24, 1000 becomes 1000 - 3 * 256 = 232, and -257 lands on 255.
INSTANTIATE_TEST_SUITE_P(Coordinates, PutPixelWrap,
                         ::testing::Values(WrapCase{-1, 0, 255, 0}, WrapCase{256, 0, 0, 0}, WrapCase{0, -1, 0, 255},
                                           WrapCase{0, 256, 0, 0}, WrapCase{-256, -257, 0, 255},
                                           WrapCase{315, 315, 59, 59}, WrapCase{-1000, 1000, 24, 232},
                                           WrapCase{17, 200, 17, 200}),
                         testsupport::PrintedName());

TEST(PutPixelWrap, NonSquareCanvasWrapsEachAxisByItsOwnSize) {
  TextureCanvas canvas;
  canvas.create(8, 4);
  canvas.setChannel(2);
  canvas.putPixel(-1, 5, 9);  // column 7, row 1
  EXPECT_EQ(stored(canvas, 7, 1, 2), 9);
  // 15 wraps by the width 8 to column 7 and -3 wraps by the height 4 to row 1, the same pixel the
  // write reached.
  EXPECT_EQ(canvas.getPixel(15, -3), 9);
}

struct BlendCase {
  char op;
  int old;
  int value;
  int expected;
};

void PrintTo(const BlendCase& c, std::ostream* out) { *out << blendModeName(c.op) << " " << c.old << " " << c.value; }

class BlendOperator : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendOperator, CombinesStoredByteAndValue) {
  const BlendCase& c = GetParam();
  TextureCanvas canvas;
  canvas.create(4, 4);
  canvas.setChannel(0);
  canvas.setBlend('=');
  canvas.putPixel(1, 2, static_cast<std::uint8_t>(c.old));
  // The operator is set only after the old byte is in place, so it combines only the second write.
  canvas.setBlend(c.op);
  canvas.putPixel(1, 2, static_cast<std::uint8_t>(c.value));
  EXPECT_EQ(canvas.getPixel(1, 2), c.expected) << "op '" << c.op << "' old " << c.old << " value " << c.value;
}

// '+' and '*' saturate at 255 and '-' floors at 0. '|' gives the truncated mean: (10 + 21) / 2 =
// 15 and (255 + 0) / 2 = 127. An unknown operator such as 'x' or '\0' leaves the stored byte as it
// was.
INSTANTIATE_TEST_SUITE_P(
    SaturationAndRounding, BlendOperator,
    ::testing::Values(BlendCase{'=', 10, 200, 200}, BlendCase{'+', 200, 100, 255}, BlendCase{'+', 100, 55, 155},
                      BlendCase{'-', 50, 100, 0}, BlendCase{'-', 100, 40, 60}, BlendCase{'*', 1, 200, 200},
                      BlendCase{'*', 2, 200, 255}, BlendCase{'*', 0, 200, 0}, BlendCase{'*', 200, 0, 0},
                      BlendCase{'*', 3, 5, 15}, BlendCase{'|', 255, 0, 127}, BlendCase{'|', 255, 255, 255},
                      BlendCase{'|', 10, 21, 15}, BlendCase{'x', 10, 200, 10}, BlendCase{'\0', 10, 200, 10}),
    testsupport::PrintedName());

TEST(PutPixel, IntValueArrivesAsItsLowEightBits) {
  TextureCanvas canvas;
  canvas.create(2, 2);
  canvas.setChannel(0);
  canvas.setBlend('=');
  int large = 300;
  int negative = -1;
  canvas.putPixel(0, 0, large);  // the int converts to its low 8 bits
  EXPECT_EQ(canvas.getPixel(0, 0), 44);
  canvas.putPixel(1, 0, negative);
  // -1 as an int converts to 255, which has the same low eight bits.
  EXPECT_EQ(canvas.getPixel(1, 0), 255);
}

TEST(CanvasState, FillIgnoresBlendAndChannelAndCreateKeepsBoth) {
  TextureCanvas canvas;
  // Before create, the canvas holds no pixels and the operator is '='.
  EXPECT_EQ(canvas.blendOp(), '=');
  EXPECT_TRUE(canvas.pixels().empty());
  canvas.create(3, 2);
  canvas.setBlend('-');
  canvas.setChannel(2);
  // fill writes all three channels of every pixel directly. Under '-' on a zeroed canvas, these
  // values would otherwise floor to 0.
  canvas.fill(10, 20, 30);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(stored(canvas, x, y, 0), 10);
      EXPECT_EQ(stored(canvas, x, y, 1), 20);
      EXPECT_EQ(stored(canvas, x, y, 2), 30);
    }
  }
  // Recreating resizes and zeroes the storage but keeps the operator and channel chosen before.
  canvas.create(5, 7);
  EXPECT_EQ(canvas.blendOp(), '-');
  EXPECT_EQ(canvas.channel(), 2);
  EXPECT_EQ(canvas.width(), 5);
  EXPECT_EQ(canvas.height(), 7);
  ASSERT_EQ(canvas.pixels().size(), 5u * 7u * 3u);
  for (std::uint8_t byte : canvas.pixels()) EXPECT_EQ(byte, 0) << "create starts black";
}

TEST(CanvasState, ClampByteLimits) {
  const int cases[][2] = {{-1, 0}, {-70000, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255}, {70000, 255}};
  // clampByte bounds an int to 0..255, so values far outside the range land on the nearer end.
  for (const auto& c : cases) EXPECT_EQ(TextureCanvas::clampByte(c[0]), c[1]) << c[0];
}

}  // namespace
