// Program entry: the start-up question, the window, start-up, the main loop
// and shutdown; or, by command line, the offline capture, the asset dump,
// help and version.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "sequencer/asset_dump.h"
#include "sequencer/capture.h"
#include "sequencer/command_line.h"
#include "sequencer/live_show.h"

int main(int argc, char** argv) {
  platform::connectConsole();
  const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
  std::string error;
  auto options = parseCommandLine(arguments, error);
  if (!options) {
    if (platform::errorOutputAvailable()) {
      std::fprintf(stderr, "trance-energy: %s\n\n%s", error.c_str(), usageText());
    } else {
      // Started with no console (a shortcut with arguments): a box says it.
      platform::showError((error + "\n\nStart trance-energy --help from a console for the options.").c_str(),
                          "trance-energy");
    }
    return 2;
  }
  switch (options->mode) {
    case ProgramOptions::Mode::Help:
      std::fputs(usageText(), stdout);
      return 0;
    case ProgramOptions::Mode::Version:
      std::printf("trance-energy %s\n", TE_VERSION);
      return 0;
    case ProgramOptions::Mode::DumpAssets:
      return dumpAssets(options->dumpDirectory);
    case ProgramOptions::Mode::Capture:
      return runCapture(*options);
    case ProgramOptions::Mode::Show:
      break;
  }
  return runLiveShow(*options);
}
