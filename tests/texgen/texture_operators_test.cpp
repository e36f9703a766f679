// The painting operators: value noise, sine plasma, radial gradient, blur,
// invert, the HSV shift and its conversions, sine warp.
#include <gtest/gtest.h>

#include <cmath>

#include "blend_mode_name.h"
#include "case_names.h"
#include "texgen/texture_canvas.h"

namespace {

int stored(const TextureCanvas& canvas, int x, int y, int c) {
  // Uses the same row-major index, three bytes per pixel, as the canvas test.
  return canvas.pixels()[(static_cast<std::size_t>(canvas.width()) * y + x) * 3 + c];
}

// A canvas whose bytes all differ from their neighbours: a fixed pattern.
TextureCanvas patternCanvas(int size = 256) {
  // Each byte is the low eight bits of x * 7 + y * 13 + c * 101, so (1, 2) holds 33 in channel 0
  // and 134 in channel 1. Horizontal neighbours differ by 7 and vertical ones by 13, modulo 256.
  TextureCanvas canvas;
  canvas.create(size, size);
  canvas.setBlend('=');
  for (int c = 0; c < 3; ++c) {
    canvas.setChannel(static_cast<std::uint8_t>(c));
    for (int x = 0; x < size; ++x) {
      for (int y = 0; y < size; ++y) canvas.putPixel(x, y, static_cast<std::uint8_t>(x * 7 + y * 13 + c * 101));
    }
  }
  return canvas;
}

// ---- radial gradient ----

struct GradientCase {
  char op;
  std::uint8_t background;
  int x;
  int y;
  int expected;
};

void PrintTo(const GradientCase& c, std::ostream* out) {
  *out << blendModeName(c.op) << " on " << int{c.background} << " at " << c.x << " " << c.y;
}

class RadialGradient : public ::testing::TestWithParam<GradientCase> {};

// radialGradient writes max(radius - distance from (128, 128), 0), truncated, into the current
// channel through the operator. The other two channels keep the fill.
TEST_P(RadialGradient, RadiusMinusDistanceThroughTheBlendOperator) {
  const GradientCase& c = GetParam();
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.fill(c.background, c.background, c.background);
  canvas.setBlend(c.op);
  canvas.setChannel(1);
  canvas.radialGradient(100);
  EXPECT_EQ(stored(canvas, c.x, c.y, 1), c.expected) << "(" << c.x << ", " << c.y << ") under '" << c.op << "'";
  EXPECT_EQ(stored(canvas, c.x, c.y, 0), c.background) << "other channels untouched";
  EXPECT_EQ(stored(canvas, c.x, c.y, 2), c.background);
}

// (29, 128) is 99 from the centre and gets 100 - 99 = 1. (128, 60) is 68 away and gets 32. (129,
// 129) is 1.414 away, so 98.59 truncates to 98, and '+' on 10 gives 108. Only the centre pixel is
// written twice.
INSTANTIATE_TEST_SUITE_P(Points, RadialGradient,
                         ::testing::Values(GradientCase{'=', 0, 128, 128, 100}, GradientCase{'=', 0, 29, 128, 1},
                                           GradientCase{'=', 0, 28, 128, 0}, GradientCase{'=', 0, 0, 0, 0},
                                           GradientCase{'=', 0, 128, 60, 32},
                                           // The centre is subtracted twice: 255 - 100 - 100.
                                           GradientCase{'-', 255, 128, 128, 55}, GradientCase{'-', 255, 127, 128, 156},
                                           GradientCase{'-', 255, 0, 0, 255},
                                           // ... and added twice.
                                           GradientCase{'+', 10, 128, 128, 210}, GradientCase{'+', 10, 129, 129, 108}),
                         testsupport::PrintedName());

// With radius 300, the ordinary write clamps 300 - distance to 255. The extra centre write goes
// through as a byte, keeping only the low eight bits.
TEST(RadialGradientCentre, SecondWriteUsesTheLowBitsOfTheRadiusUnclamped) {
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.radialGradient(300);
  EXPECT_EQ(stored(canvas, 128, 128, 0), 44);   // 300 & 255, not 255
  EXPECT_EQ(stored(canvas, 127, 128, 0), 255);  // clamped 299
}

// ---- sine plasma ----

TEST(SinePlasma, ValuesFollowBothSinesAndStayWithin0To254) {
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(2);
  // At column 255, row 18, the sum is sin(255 degrees) + sin(270 degrees) = -1.966; times 63.5
  // plus 127 is 2.16, truncated to 2. At (30, 2) the sum is 0.5 + 0.5, and 190.5 truncates to 190.
  canvas.sinePlasma(1, 15, 1);
  struct Point {
    int x, y, expected;
  };
  // trunc((sin(x degrees) + sin(15 y degrees)) * 63.5 + 127). DEG2RAD is a
  // float a little above pi/180, so sin(90 degrees) stays just below 1 and the
  // peak of 2 * 63.5 + 127 = 254 truncates to 253.
  const Point points[] = {{0, 0, 127}, {90, 0, 190}, {0, 6, 190}, {90, 6, 253}, {255, 18, 2}, {30, 2, 190}};
  for (const Point& p : points) EXPECT_EQ(stored(canvas, p.x, p.y, 2), p.expected) << p.x << ", " << p.y;
  // Scanning every pixel pins the extremes of the whole canvas to 253 and 2.
  int low = 255;
  int high = 0;
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      low = std::min(low, static_cast<int>(canvas.getPixel(x, y)));
      high = std::max(high, static_cast<int>(canvas.getPixel(x, y)));
    }
  }
  EXPECT_EQ(high, 253);
  EXPECT_EQ(low, 2);  // sin(x) reaches only sin(255 degrees) = -0.966 on 256 columns
  EXPECT_EQ(stored(canvas, 5, 5, 0), 0) << "only the current channel";
}

// ---- value noise ----

TEST(ValueNoise, LatticeHoldsTheDrawsInColumnOrderWhenTheCellDividesTheSize) {
  RandomSource random;
  // Copying the source right after seeding lets the test replay the same sequence of draws the
  // noise makes.
  random.srand(12345);
  RandomSource expected = random;
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(1);
  canvas.valueNoise(random, 32);
  // Lattice points at multiples of 32 take one draw each, reduced modulo 255 to 0..254. The order
  // is x in the outer loop and y in the inner one: eight by eight, 64 draws.
  for (int x = 0; x < 256; x += 32) {
    for (int y = 0; y < 256; y += 32) {
      EXPECT_EQ(stored(canvas, x, y, 1), expected.rand() % 255) << x << ", " << y;
    }
  }
  EXPECT_EQ(random.currentState(), expected.currentState()) << "one draw per lattice point";
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      // The noise touches only channel 1; the other channels stay at the zero that create left.
      ASSERT_EQ(stored(canvas, x, y, 0), 0);
      ASSERT_EQ(stored(canvas, x, y, 2), 0);
    }
  }
}

// draws is the lattice count, ceil(256 / cellSize) squared. Cell size 63 starts cells at 0, 63,
// 126, 189 and 252, giving five per axis and 25 draws. Cell size 23 gives twelve per axis and 144
// draws.
struct DrawCountCase {
  std::uint16_t cellSize;
  int draws;
};

void PrintTo(const DrawCountCase& c, std::ostream* out) { *out << "cell " << c.cellSize; }

class ValueNoiseDraws : public ::testing::TestWithParam<DrawCountCase> {};

TEST_P(ValueNoiseDraws, OneDrawPerLatticePoint) {
  RandomSource random;
  // Both sources start from the default state, so stepping one by the expected count must reach
  // the state the noise leaves.
  RandomSource expected;
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setChannel(0);
  canvas.valueNoise(random, GetParam().cellSize);
  for (int i = 0; i < GetParam().draws; ++i) expected.rand();
  EXPECT_EQ(random.currentState(), expected.currentState());
}

INSTANTIATE_TEST_SUITE_P(CellSizes, ValueNoiseDraws,
                         ::testing::Values(DrawCountCase{63, 25}, DrawCountCase{31, 81}, DrawCountCase{23, 144},
                                           DrawCountCase{15, 324}, DrawCountCase{256, 1}, DrawCountCase{1, 65536}),
                         testsupport::PrintedName());

TEST(ValueNoise, CellSizeZeroPaintsAndDrawsNothing) {
  RandomSource random;
  random.srand(7);
  TextureCanvas canvas = patternCanvas(16);
  const std::vector<std::uint8_t> before = canvas.pixels();
  canvas.setChannel(0);
  canvas.valueNoise(random, 0);
  EXPECT_EQ(canvas.pixels(), before);
  // After srand(7) the state reads 7 here, so an unchanged state shows that no draw was made.
  EXPECT_EQ(random.currentState(), 7u);
}

TEST(ValueNoise, CellSize63WrapsTheLastCellOntoTheFirstColumns) {
  RandomSource random;
  TextureCanvas canvas;
  canvas.create(256, 256);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.valueNoise(random, 63);
  // The row pass from column 252 runs 63 columns: 252..255 and 0..58 blend from
  // column 252 to column 315, which is column 59.
  const float step = 1.0f / 63.0f;
  // Column 0 is itself a lattice column, yet the wrapped last cell writes over it with a value
  // interpolated at k = 4. This counter checks that column 0 is not simply equal to column 252 in
  // every row.
  int differing = 0;
  for (int y = 0; y < 256; ++y) {
    float left = static_cast<float>(stored(canvas, 252, y, 0));
    float right = static_cast<float>(stored(canvas, 59, y, 0));
    for (int k : {4, 30, 62}) {
      int x = (252 + k) % 256;
      // Columns are checked at k = 4, 30 and 62 of the 63 steps. Each expected value is the float
      // blend truncated to int.
      int expected = static_cast<int>(cosineInterpolate(left, right, static_cast<float>(k) * step));
      ASSERT_EQ(stored(canvas, x, y, 0), expected) << "column " << x << " row " << y;
    }
    differing += stored(canvas, 0, y, 0) != stored(canvas, 252, y, 0);
  }
  EXPECT_GT(differing, 0);
}

TEST(CosineInterpolate, EndsAndMiddle) {
  struct Case {
    float a, b, t, expected;
  };
  const Case cases[] = {{10, 200, 0, 10}, {10, 200, 1, 200}, {0, 254, 0.5f, 127}, {100, 100, 0.3f, 100}};
  // The blend follows a + (b - a)(1 - cos(pi t)) / 2. The ends return a and b, t = 0.5 gives the
  // midpoint 127, and equal ends stay put.
  for (const Case& c : cases) EXPECT_NEAR(cosineInterpolate(c.a, c.b, c.t), c.expected, 1e-4) << c.t;
  // At t = 0.25 the weight is (1 - 0.7071) / 2 = 0.146, so the result is about 14.64 on the way
  // from 0 to 100.
  EXPECT_NEAR(cosineInterpolate(0, 100, 0.25f), 100 * (1 - std::cos(M_PI / 4)) / 2, 1e-4);
}

// ---- blur ----

TEST(Blur, AveragesTheFourNeighboursInPlaceColumnByColumn) {
  TextureCanvas canvas;
  canvas.create(16, 16);
  canvas.setBlend('=');
  canvas.setChannel(0);
  canvas.putPixel(10, 10, 200);
  // blur sets each pixel to the integer mean of its four neighbours, not counting itself. It
  // visits columns left to right and goes top to bottom within each column. It writes in place, so
  // later pixels read neighbours already blurred.
  canvas.blur();
  struct Point {
    int x, y, expected;
  };
  // (10, 10) itself sees its already blurred upper and left neighbours (50 + 50) / 4;
  // below and right of it the blurred values spread on.
  const Point points[] = {{10, 9, 50}, {9, 10, 50}, {10, 10, 25}, {11, 9, 12}, {9, 11, 12},
                          {10, 11, 9}, {11, 10, 9}, {9, 9, 0},    {12, 12, 0}, {8, 10, 0}};
  // Traced: (10, 9) and (9, 10) each see 200 once, giving 50. (9, 11) sees 50 above, giving 12.
  // (10, 11) sees 25 above and 12 at its left, giving 37 / 4 = 9.
  for (const Point& p : points) EXPECT_EQ(stored(canvas, p.x, p.y, 0), p.expected) << p.x << ", " << p.y;
  for (std::size_t i = 0; i < canvas.pixels().size(); i += 3) {
    ASSERT_EQ(canvas.pixels()[i + 1], 0);
    ASSERT_EQ(canvas.pixels()[i + 2], 0);
  }
}

TEST(Blur, NeighboursWrapAroundTheEdges) {
  TextureCanvas canvas;
  canvas.create(16, 16);
  canvas.setChannel(2);
  canvas.putPixel(15, 15, 200);  // the last pixel visited, so it is still 200 when its wrapped neighbours read it
  canvas.blur();
  EXPECT_EQ(stored(canvas, 0, 15, 2), 50);   // its left neighbour is column 15
  EXPECT_EQ(stored(canvas, 15, 0, 2), 50);   // its upper neighbour is row 15
  EXPECT_EQ(stored(canvas, 15, 15, 2), 50);  // four blurred neighbours of 50
  EXPECT_EQ(stored(canvas, 0, 0, 2), 0);
}

// ---- channel left behind ----

class LeavesChannelTwo : public ::testing::TestWithParam<int> {};

// A later per-channel operator therefore acts on channel 2 unless setChannel is called again.
TEST_P(LeavesChannelTwo, BlurAndSineWarp) {
  TextureCanvas canvas = patternCanvas(32);
  canvas.setChannel(static_cast<std::uint8_t>(GetParam()));
  canvas.blur();
  EXPECT_EQ(canvas.channel(), 2);
  canvas.setChannel(static_cast<std::uint8_t>(GetParam()));
  canvas.sineWarp(5, 5, 1, 20, 20);
  EXPECT_EQ(canvas.channel(), 2);
}

INSTANTIATE_TEST_SUITE_P(StartChannels, LeavesChannelTwo, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& channel) {
                           return "FromChannel" + std::to_string(channel.param);
                         });

// ---- sine warp ----

TEST(SineWarp, ZeroAmplitudeLeavesTheCanvasUnchanged) {
  TextureCanvas canvas = patternCanvas();
  const std::vector<std::uint8_t> before = canvas.pixels();
  canvas.setBlend('+');  // ignored by the whole-pixel operators
  // Zero amplitudes give every pixel a displacement of zero, so each pixel is its own source.
  canvas.sineWarp(5, 7, 1, 0, 0);
  EXPECT_EQ(canvas.pixels(), before);
}

struct WarpCase {
  float freqX, freqY, ampX, ampY;
  int x, y;
  int sourceX, sourceY;  // ceil rounds a shift of -2.9999 to -2
};

void PrintTo(const WarpCase& c, std::ostream* out) {
  *out << (c.ampY != 0 ? "vertical" : "horizontal") << " at " << c.x << " " << c.y;
}

class SineWarpShift : public ::testing::TestWithParam<WarpCase> {};

// Each pixel takes all three channels from one source pixel of the unwarped copy. The test maps
// the expected source into 0..255, wrapping it as the warp does.
TEST_P(SineWarpShift, EachPixelComesFromItsDisplacedWrappedSource) {
  const WarpCase& c = GetParam();
  TextureCanvas canvas = patternCanvas();
  const TextureCanvas original = canvas;
  canvas.sineWarp(c.freqX, c.freqY, 1, c.ampX, c.ampY);
  for (int k = 0; k < 3; ++k) {
    int sourceX = (c.sourceX + 256) % 256;
    int sourceY = (c.sourceY + 256) % 256;
    EXPECT_EQ(stored(canvas, c.x, c.y, k), stored(original, sourceX, sourceY, k))
        << "pixel (" << c.x << ", " << c.y << ") channel " << k;
  }
}

// At x = 1 the vertical shift is 3 sin(90 degrees), just under 3, and ceil makes it 3. So row 40
// reads row 43, and row 254 reads 257, wrapped to 1. At x = 3 the shift, just above -3, becomes
// -2, so row 40 reads 38. The horizontal cases use the sine of y the same way, and column 0 reads
// column -2, that is 254.
INSTANTIATE_TEST_SUITE_P(QuarterTurns, SineWarpShift,
                         ::testing::Values(
                             // Vertical displacement: sin(x * 90 degrees) * 3 varies along x.
                             WarpCase{0, 90, 0, 3, 0, 40, 0, 40}, WarpCase{0, 90, 0, 3, 1, 40, 1, 43},
                             WarpCase{0, 90, 0, 3, 2, 40, 2, 40}, WarpCase{0, 90, 0, 3, 3, 40, 3, 38},
                             WarpCase{0, 90, 0, 3, 1, 254, 1, 1},
                             // Horizontal displacement: sin(y * 90 degrees) * 3 varies along y.
                             WarpCase{90, 0, 3, 0, 40, 1, 43, 1}, WarpCase{90, 0, 3, 0, 40, 3, 38, 3},
                             WarpCase{90, 0, 3, 0, 0, 3, -2, 3}),
                         testsupport::PrintedName());

// ---- invert ----

TEST(Invert, EveryByteIgnoringBlendAndChannelAndTwiceRestores) {
  TextureCanvas canvas = patternCanvas();
  const std::vector<std::uint8_t> before = canvas.pixels();
  canvas.setBlend('*');
  canvas.setChannel(1);
  canvas.invert();
  // invert replaces every byte with 255 minus itself across all channels, whatever the operator
  // and channel. Applying it twice restores the starting bytes.
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(canvas.pixels()[i], 255 - before[i]) << i;
  canvas.invert();
  EXPECT_EQ(canvas.pixels(), before);
}

// ---- HSV ----

struct HsvShiftCase {
  int r, g, b;
  float dHue, dSat, dVal;
  int expectedR, expectedG, expectedB;
};

void PrintTo(const HsvShiftCase& c, std::ostream* out) {
  *out << "rgb " << c.r << " " << c.g << " " << c.b << " hue " << c.dHue << " sat " << c.dSat << " val " << c.dVal;
}

class AdjustHsv : public ::testing::TestWithParam<HsvShiftCase> {};

TEST_P(AdjustHsv, ShiftsEveryPixel) {
  const HsvShiftCase& c = GetParam();
  TextureCanvas canvas;
  canvas.create(4, 4);
  canvas.fill(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b));
  // The fill is uniform, so every pixel must come out identical.
  canvas.adjustHsv(c.dHue, c.dSat, c.dVal);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      ASSERT_EQ(stored(canvas, x, y, 0), c.expectedR) << x << ", " << y;
      ASSERT_EQ(stored(canvas, x, y, 1), c.expectedG);
      ASSERT_EQ(stored(canvas, x, y, 2), c.expectedB);
    }
  }
}

// Grey has hue -1, so with saturation 0.5 and value 200 a shift of 121 gives hue 120, green (100,
// 200, 100). A shift of -150 gives -151, wrapped to 209. Then f = 29 / 60 = 0.483 and q = 200 (1 -
// 0.5 * 0.483) = 151.7, truncated to 151.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustHsv,
    ::testing::Values(
        // Grey has no hue: a hue shift alone changes nothing.
        HsvShiftCase{0, 0, 0, 100, 0, 0, 0, 0, 0}, HsvShiftCase{1, 1, 1, 100, 0, 0, 1, 1, 1},
        HsvShiftCase{128, 128, 128, 100, 0, 0, 128, 128, 128}, HsvShiftCase{255, 255, 255, -150, 0, 0, 255, 255, 255},
        // With a saturation shift grey takes hue dHue - 1.
        HsvShiftCase{200, 200, 200, 121, 0.5f, 0, 100, 200, 100},
        HsvShiftCase{200, 200, 200, 1, 0.5f, 0, 200, 100, 100},
        HsvShiftCase{200, 200, 200, -150, 0.5f, 0, 100, 151, 200},
        // Colours rotate; the value saturates instead of wrapping.
        HsvShiftCase{255, 0, 0, 120, 0, 0, 0, 255, 0}, HsvShiftCase{255, 0, 0, 240, 0, 0, 0, 0, 255},
        HsvShiftCase{0, 0, 255, 120, 0, 0, 255, 0, 0}, HsvShiftCase{250, 250, 250, 0, 0, 10, 255, 255, 255},
        HsvShiftCase{250, 250, 250, 0, 0, -300, 0, 0, 0},
        // A negative saturation lifts p above v: clamped to 255.
        HsvShiftCase{200, 100, 100, 0, -1.5f, 0, 200, 255, 255}),
    testsupport::PrintedName());

TEST(HsvConversion, PrimaryAndSecondaryColours) {
  struct Case {
    float r, g, b, h;
    int backR, backG, backB;
  };
  // h * (1/60) in single precision lands one step above 3 and 5 for 180 and
  // 300 degrees, so q = v (1 - s f) falls just below 255 and truncates to 254.
  const Case cases[] = {{255, 0, 0, 0, 255, 0, 0},   {255, 255, 0, 60, 255, 255, 0},
                        {0, 255, 0, 120, 0, 255, 0}, {0, 255, 255, 180, 0, 254, 255},
                        {0, 0, 255, 240, 0, 0, 255}, {255, 0, 255, 300, 255, 0, 254}};
  for (const Case& c : cases) {
    Hsv hsv = rgbToHsv(c.r, c.g, c.b);
    EXPECT_FLOAT_EQ(hsv.h, c.h);
    EXPECT_FLOAT_EQ(hsv.s, 1.0f);
    EXPECT_FLOAT_EQ(hsv.v, 255.0f);
    RgbInt rgb = hsvToRgb(hsv.h, hsv.s, hsv.v);
    EXPECT_EQ(rgb.r, c.backR) << c.h;
    EXPECT_EQ(rgb.g, c.backG) << c.h;
    EXPECT_EQ(rgb.b, c.backB) << c.h;
  }
  // Black has no hue and reports -1, with saturation 0.
  EXPECT_FLOAT_EQ(rgbToHsv(0, 0, 0).h, -1.0f);
  EXPECT_FLOAT_EQ(rgbToHsv(0, 0, 0).s, 0.0f);
  // (255, 0, 128) has hue 60 (0 - 128) / 255 = -30.1, which is lifted by 360 into one turn.
  EXPECT_FLOAT_EQ(rgbToHsv(255, 0, 128).h, static_cast<float>(360.0 - 60.0 * 128 / 255));
}

TEST(HsvConversion, HueWrapsIntoOneTurnAndAHueRoundingUpTo360IsRed) {
  const float hues[] = {-360.0f, 360.0f, 720.0f, -720.0f};
  for (float h : hues) {
    // Hues one or two whole turns away from 0 all land on red.
    RgbInt rgb = hsvToRgb(h, 1, 255);
    EXPECT_EQ(rgb.r, 255) << h;
    EXPECT_EQ(rgb.g, 0) << h;
    EXPECT_EQ(rgb.b, 0) << h;
  }
  // The largest float below 360 times 1/60 rounds to exactly 6.
  const float justBelow = std::nextafter(360.0f, 0.0f);
  ASSERT_EQ(justBelow * (1.0f / 60.0f), 6.0f);
  // A hue that rounds to sector 6 comes out the same as sector 0, pure red.
  RgbInt rgb = hsvToRgb(justBelow, 1, 255);
  EXPECT_EQ(rgb.r, 255);
  EXPECT_EQ(rgb.g, 0);
  EXPECT_EQ(rgb.b, 0);
}

}  // namespace
