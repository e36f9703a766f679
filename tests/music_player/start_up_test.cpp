// The program's start-up with the music player behind it: a machine without
// sound and a module that cannot be played each end start-up with their one
// error box (echoed to stderr) and a quit request, and shutdown stays harmless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fixture_module.h"
#include "gl_test_context.h"
#include "manual_audio_device.h"
#include "music/player/music_player.h"
#include "program/program.h"
#include "shell/perf_timer.h"

namespace {

class StillClock : public ShowClock {
 public:
  void restart(double) override {}
  double elapsed() override { return 0.0; }
};

std::span<const std::uint8_t> foreignModule(std::string_view name) {
  return name == "MODULE" ? fixture::findModule("FOREIGN") : std::span<const std::uint8_t>{};
}
std::span<const std::uint8_t> noResources(std::string_view) { return {}; }

struct StartUpCase {
  const char* label;
  bool systemDevice;  // SDL's device with a driver that does not exist, else the manual one
  bool deviceOpens;
  MemoryBlockLookup resources;
  const char* errorLine;  // what the error box echoes to stderr
};

class StartUpWithPlayer : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpWithPlayer, ShowsItsOneBoxAndQuits) {
  REQUIRE_GL();
  const StartUpCase& setting = GetParam();
  std::unique_ptr<platform::AudioDevice> owned;
  ManualAudioDevice* device = nullptr;
  if (setting.systemDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    owned = platform::createSystemAudioDevice();
  } else {
    auto manual = std::make_unique<ManualAudioDevice>();
    device = manual.get();
    device->openSucceeds = setting.deviceOpens;
    owned = std::move(manual);
  }
  MusicPlayer music(std::move(owned), setting.resources);
  StillClock clock;
  Program program(music, clock);

  ::testing::internal::CaptureStderr();
  bool started = program.startUp();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(started);
  EXPECT_TRUE(program.sequencer.quitRequested);
  EXPECT_EQ(errors, setting.errorLine);
  EXPECT_EQ(program.loadStep, 1) << "no asset may be built";

  program.sequencer.shutDown();
  if (device) {
    EXPECT_EQ(device->writes, 0) << "nothing may have played";
    EXPECT_EQ(device->playing(), nullptr);
  }
  EXPECT_EQ(music.order(), 0);
  EXPECT_EQ(music.row(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartUpWithPlayer,
    ::testing::Values(StartUpCase{"noSoundCard", true, false, &fixture::findModule, "Error: Sound Init Error!\n"},
                      StartUpCase{"deviceRefused", false, false, &fixture::findModule, "Error: Sound Init Error!\n"},
                      StartUpCase{"moduleNotXm", false, true, &foreignModule, "Error: Music Load Error!\n"},
                      StartUpCase{"moduleMissing", false, true, &noResources, "Error: Music Load Error!\n"}),
    [](const ::testing::TestParamInfo<StartUpCase>& param) { return std::string(param.param.label); });

}  // namespace
