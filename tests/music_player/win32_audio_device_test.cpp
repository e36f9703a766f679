// winmm's wave output under the output thread: the looping ring plays on past
// its end, the heard position follows the device, and a reset silences it.
// Needs a sound device (the Windows tests give Wine ALSA's null device); with
// none the device must say so.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "counting_source.h"
#include "music/player/wave_output.h"
#include "platform/audio_device.h"

namespace {

constexpr int BLOCK = 884;
constexpr int RING_BLOCKS = 100;
constexpr std::uint64_t RING_BYTES = std::uint64_t{RING_BLOCKS} * BLOCK * 4;

TEST(SystemAudioDevice, LoopsTheRingAndReportsTheHeardBlock) {
  auto device = platform::createSystemAudioDevice();
  WaveOutput output(*device);
  if (!output.openDevice(44100)) GTEST_SKIP() << "no sound device";
  EXPECT_EQ(device->positionBytes(), 0u) << "nothing plays before the ring is handed over";

  CountingSource source;
  ASSERT_TRUE(output.playSong(&source));
  // A lap and a half: the device must go on from the ring's end to its start.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (device->positionBytes() < RING_BYTES * 3 / 2 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::uint64_t played = device->positionBytes();
  ASSERT_GE(played, RING_BYTES * 3 / 2) << "the device stopped at byte " << played;
  EXPECT_EQ(played % 4, 0u) << "the position is not on a frame";

  // Every block the device passed was refilled: the prefill plus one per block heard.
  int heardBlocks = static_cast<int>(played / (BLOCK * 4));
  EXPECT_GE(source.rendered.load(), RING_BLOCKS + heardBlocks - 2);
  // The heard position is that of the block being played (within the poll delay).
  int heard = output.songOrder(&source) * 64 + output.songRow(&source) - 1;
  EXPECT_NEAR(heard, heardBlocks, 3);

  ASSERT_TRUE(output.stopSong(&source));
  EXPECT_EQ(device->positionBytes(), 0u) << "a reset device plays nothing";
  int rendered = source.rendered.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(source.rendered.load(), rendered) << "nothing refills after the stop";
  output.closeDevice();
}

}  // namespace
