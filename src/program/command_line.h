// The program's command line. With no arguments the show runs as it always
// has (the start-up question, then the show); arguments answer the question in
// advance, choose the picture's size, render offline, print the timeline or
// dump the generated assets.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProgramOptions {
  enum class Mode { Show, Capture, DumpAssets, Help, Version };

  // Window and capture sizes --size accepts, in pixels per side.
  static constexpr int SMALLEST_WIDTH = 64;
  static constexpr int SMALLEST_HEIGHT = 48;
  static constexpr int LARGEST_SIDE = 32768;

  Mode mode = Mode::Show;
  std::optional<bool> fullScreen;  // unset: ask the start-up question
  bool desktop = false;            // full screen at the desktop's resolution (fullScreen is then true)
  int width = 640;                 // of the window (outer size) or the captured frames
  int height = 480;
  bool sizeGiven = false;     // --size: the picture keeps its 4:3 shape, with bars
  bool timeline = false;      // print scene switches, the stop and the quit
  bool digest = false;        // print the content digest once the content is built
  std::string captureOutput;  // a directory, or a file ending in .mp4 / .mkv
  int fps = 60;
  double fromSeconds = 0.0;  // first captured frame at or after this time
  double toSeconds = -1.0;   // negative: until the show ends
  std::string dumpDirectory;
};

// Parses argv[1..]; on a bad command line returns nullopt with a message in error.
std::optional<ProgramOptions> parseCommandLine(const std::vector<std::string>& arguments, std::string& error);

const char* usageText();
