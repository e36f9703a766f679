/*
 * Tests parseCommandLine. A refused line yields no options and a non-empty error. Any other line
 * yields options whose mode is Show, Capture, DumpAssets or Help, plus the capture, dump and
 * window settings.
 */
#include "sequencer/command_line.h"

#include <gtest/gtest.h>

namespace {

// Takes the arguments by value so that each test can pass a braced list.
std::optional<ProgramOptions> parse(std::vector<std::string> arguments, std::string& error) {
  return parseCommandLine(arguments, error);
}

}  // namespace

TEST(CommandLine, NoArgumentsRunTheShowAndAskTheQuestion) {
  std::string error;
  auto options = parse({}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->mode, ProgramOptions::Mode::Show);
  // With no window flag fullScreen stays unset, which differs from either explicit answer.
  EXPECT_FALSE(options->fullScreen.has_value());
  EXPECT_FALSE(options->timeline);
}

TEST(CommandLine, AnswersAndModes) {
  std::string error;
  auto windowed = parse({"--windowed", "--timeline"}, error);
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed->fullScreen, false);
  EXPECT_TRUE(windowed->timeline);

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

// Refused lines include an unknown flag, --capture with no or an empty path, and an fps that is
// zero, fractional or not a number. Also refused are a negative or NaN start, an end before the
// start, --fps without --capture, both window flags together, windowed capture and --dump-assets
// with no directory.
TEST(CommandLine, BadCommandLinesAreRefusedWithAReason) {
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
  };
  for (const auto& arguments : bad) {
    std::string error;
    // arguments[0] names the case; every listed line has at least one argument.
    EXPECT_FALSE(parse(arguments, error)) << arguments[0];
    EXPECT_FALSE(error.empty()) << arguments[0];
  }
}
