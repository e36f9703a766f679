/*
 * Tests for parseCommandLine, which either returns filled ProgramOptions or returns nothing and
 * writes a non-empty reason into the error string. The cases cover the default show mode, the
 * windowed and timeline switches, capture with frame rate and time range, asset dumping and help.
 * They also cover combinations that are refused and the parsing of --size, including the wording
 * of its error messages.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

namespace {

// Taking the vector by value lets each test pass a braced list of strings straight in; the error
// string is filled only through the out-parameter.
std::optional<ProgramOptions> parse(std::vector<std::string> arguments, std::string& error) {
  return parseCommandLine(arguments, error);
}

}  // namespace

TEST(CommandLine, NoArgumentsRunTheShowAndAskTheQuestion) {
  std::string error;
  // With no arguments the mode is Show and fullScreen is an empty optional, so neither --windowed
  // nor --fullscreen counts as chosen.
  auto options = parse({}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->mode, ProgramOptions::Mode::Show);
  EXPECT_FALSE(options->fullScreen.has_value());
  EXPECT_FALSE(options->timeline);
}

TEST(CommandLine, AnswersAndModes) {
  // One error string is shared by every parse below, and each success is checked only through the
  // returned optional, so leftover text in it does not matter.
  std::string error;
  auto windowed = parse({"--windowed", "--timeline"}, error);
  ASSERT_TRUE(windowed);
  // --windowed sets fullScreen to false rather than leaving it unset.
  EXPECT_EQ(windowed->fullScreen, false);
  EXPECT_TRUE(windowed->timeline);
  EXPECT_FALSE(windowed->digest);

  // --digest is accepted with --capture, while the refused list shows it is rejected with
  // --dump-assets.
  auto digest = parse({"--capture", "frames", "--digest"}, error);
  ASSERT_TRUE(digest) << error;
  EXPECT_TRUE(digest->digest);

  // The frame rate parses as a whole number and --from and --to as seconds with fractions.
  auto capture = parse({"--capture", "out.mp4", "--fps", "30", "--from", "26.5", "--to", "40"}, error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->mode, ProgramOptions::Mode::Capture);
  EXPECT_EQ(capture->captureOutput, "out.mp4");
  EXPECT_EQ(capture->fps, 30);
  EXPECT_DOUBLE_EQ(capture->fromSeconds, 26.5);
  EXPECT_DOUBLE_EQ(capture->toSeconds, 40.0);

  auto dump = parse({"--dump-assets", "assets"}, error);
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->mode, ProgramOptions::Mode::DumpAssets);
  EXPECT_EQ(dump->dumpDirectory, "assets");

  auto help = parse({"--help"}, error);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->mode, ProgramOptions::Mode::Help);
}

TEST(CommandLine, BadCommandLinesAreRefusedWithAReason) {
  // Each list fails for one reason: an unknown switch, a missing or empty value, a frame rate that
  // is not a positive whole number, a negative, NaN or reversed time range, --fps without
  // --capture, conflicting display switches, --size or --digest with --dump-assets, or --size with
  // no value.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--capture"},
      {"--capture", ""},
      {"--capture", "x", "--fps", "0"},
      {"--capture", "x", "--fps", "29.97"},
      {"--capture", "x", "--fps", "abc"},
      {"--capture", "x", "--from", "-1"},
      {"--capture", "x", "--from", "10", "--to", "5"},
      {"--capture", "x", "--from", "nan"},
      {"--fps", "30"},
      {"--windowed", "--fullscreen"},
      {"--capture", "x", "--windowed"},
      {"--dump-assets"},
      {"--desktop", "--windowed"},
      {"--fullscreen", "--desktop"},
      {"--capture", "x", "--desktop"},
      {"--desktop", "--size", "1920x1080"},
      {"--dump-assets", "d", "--size", "1920x1080"},
      {"--dump-assets", "d", "--digest"},
      {"--size"},
  };
  for (const auto& arguments : bad) {
    std::string error;
    // Every list is non-empty, so arguments[0] is always there to name the failing case.
    EXPECT_FALSE(parse(arguments, error)) << arguments[0];
    EXPECT_FALSE(error.empty()) << arguments[0];
  }
}

TEST(CommandLine, SizeAndDesktop) {
  std::string error;
  auto sized = parse({"--windowed", "--size", "1920x1080"}, error);
  ASSERT_TRUE(sized) << error;
  EXPECT_EQ(sized->width, 1920);
  EXPECT_EQ(sized->height, 1080);
  EXPECT_TRUE(sized->sizeGiven);

  // The separator may be an upper-case X as well as a lower-case one.
  auto capture = parse({"--capture", "out.mp4", "--size", "3840X2160"}, error);
  ASSERT_TRUE(capture) << error;
  EXPECT_EQ(capture->width, 3840);
  EXPECT_EQ(capture->height, 2160);

  // Without --size a capture gets 640x480 and sizeGiven stays false, so a default can be told
  // apart from the same size asked for explicitly.
  auto composed = parse({"--capture", "out.mp4"}, error);
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->width, 640);
  EXPECT_EQ(composed->height, 480);
  EXPECT_FALSE(composed->sizeGiven);

  // --desktop implies fullScreen true, while repeating --fullscreen is accepted and does not set
  // desktop.
  auto desktop = parse({"--desktop"}, error);
  ASSERT_TRUE(desktop) << error;
  EXPECT_TRUE(desktop->desktop);
  EXPECT_EQ(desktop->fullScreen, true);
  auto fullScreen = parse({"--fullscreen", "--fullscreen"}, error);
  ASSERT_TRUE(fullScreen);
  EXPECT_FALSE(fullScreen->desktop);
}

TEST(CommandLine, BadSizesAreRefusedWithAReasonThatNamesThem) {
  struct Case {
    const char* size;
    const char* reason;  // a part of the message
  };
  // The bounds apply to each dimension on its own: a width of 63 or a height of 47 is too small. A
  // number too large to hold is reported as above the largest, not as malformed. Signs, spaces,
  // exponents and fractions are all refused as not WIDTHxHEIGHT.
  const Case cases[] = {
      {"0x0", "below the smallest size, 64x48"},
      {"1920x0", "below the smallest"},
      {"63x480", "below the smallest"},
      {"640x47", "below the smallest"},
      {"32769x1080", "above the largest size, 32768x32768"},
      {"1920x99999999999999999999", "above the largest"},
      {"1920", "WIDTHxHEIGHT"},
      {"1920x", "WIDTHxHEIGHT"},
      {"x1080", "WIDTHxHEIGHT"},
      {"1920x1080x3", "WIDTHxHEIGHT"},
      {"1920*1080", "WIDTHxHEIGHT"},
      {"-640x480", "WIDTHxHEIGHT"},
      {"+640x480", "WIDTHxHEIGHT"},
      {" 640x480", "WIDTHxHEIGHT"},
      {"640 x 480", "WIDTHxHEIGHT"},
      {"1e3x480", "WIDTHxHEIGHT"},
      {"640.5x480", "WIDTHxHEIGHT"},
      {"", "WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse({"--size", c.size}, error)) << c.size;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.size << ": " << error;
    EXPECT_NE(error.find(c.size), std::string::npos) << "the message names the size: " << error;
  }
}
