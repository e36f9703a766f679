// The SDL sound device: no device is reported as such, and with SDL's disk
// driver the file holds what the ring held, sample for sample, in ring order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "counting_source.h"
#include "music/player/wave_output.h"
#include "platform/audio_device.h"

namespace {

constexpr int BLOCK = 884;
constexpr int RING_BLOCKS = 100;

TEST(SystemAudioDevice, UnavailableDriverMeansNoDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto device = platform::createSystemAudioDevice();
  EXPECT_FALSE(device->open(44100));
  device->reset();
  device->close();
  WaveOutput output(*device);
  EXPECT_FALSE(output.openDevice(44100));
}

TEST(SystemAudioDevice, DiskDriverRecordsEveryBlockFromItsRingSlot) {
  std::string path = ::testing::TempDir() + "wave_output_disk_" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as SDL can write, no pacing

  CountingSource source;
  std::uint64_t playedBytes = 0;
  {
    auto device = platform::createSystemAudioDevice();
    WaveOutput output(*device);
    if (!output.openDevice(44100)) GTEST_SKIP() << "SDL has no disk audio driver";
    ASSERT_TRUE(output.playSong(&source));
    // Three laps of the ring; the wait only guards against a hang.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (device->positionBytes() < 3ull * RING_BLOCKS * BLOCK * 4 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    playedBytes = device->positionBytes();
    output.stopSong(&source);
    output.closeDevice();
  }

  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // The device plays silence until the ring is handed over and after the
  // stop: the ring's first non-zero sample is sample 1 of block 0.
  std::size_t start = 0;
  while (start + 1 < bytes.size() && bytes[start] == 0 && bytes[start + 1] == 0) start += 2;
  ASSERT_GE(start, 2u) << "sample 0 of block 0 is silent";
  start -= 2;
  ASSERT_EQ(start % 4, 0u) << "the ring does not start on a frame";
  std::size_t blockBytes = BLOCK * 4;
  ASSERT_GE(bytes.size() - start, playedBytes);
  std::size_t blocks = static_cast<std::size_t>(playedBytes) / blockBytes;
  ASSERT_GE(blocks, 3u * RING_BLOCKS);
  // Without pacing SDL may lap the output thread, which then refills blocks
  // while they are read (as a device would after a 2 s stall): a later block
  // may mix refills, but every sample must come from a block of its ring slot.
  int refilled = 0;
  for (std::size_t j = 0; j < blocks; ++j) {
    for (std::size_t i = 0; i < BLOCK * 2; ++i) {
      const char* at = bytes.data() + start + j * blockBytes + i * 2;
      auto value =
          static_cast<std::int16_t>(static_cast<unsigned char>(at[0]) | static_cast<unsigned char>(at[1]) << 8);
      int found = -1;
      for (int n = static_cast<int>(j % RING_BLOCKS); n <= static_cast<int>(j); n += RING_BLOCKS) {
        if (value == CountingSource::sampleOf(n, i)) found = n;
      }
      ASSERT_GE(found, 0) << "file block " << j << " sample " << i << " is from no block of its ring slot";
      // The first lap is the prefill, exactly: nothing is refilled before it is played.
      if (j < RING_BLOCKS) {
        ASSERT_EQ(found, static_cast<int>(j)) << "sample " << i;
      }
      if (found >= RING_BLOCKS) ++refilled;
    }
  }
  EXPECT_GT(refilled, 0) << "the output thread refilled nothing";
}

}  // namespace
