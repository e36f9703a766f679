// The wave output against a hand-driven device: block layout, the prefill,
// refills and the heard position following the device, stop and the idle cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "case_names.h"
#include "counting_source.h"
#include "manual_audio_device.h"
#include "music/player/wave_output.h"

namespace {

struct LayoutCase {
  int rate;
  BlockLayout expected;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.rate << " Hz"; }

class BlockLayoutAtRate : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BlockLayoutAtRate, BlocksAreTwentyMillisecondsRoundedToFourFrames) {
  BlockLayout layout = blockLayout(GetParam().rate);
  EXPECT_EQ(layout.blockFrames, GetParam().expected.blockFrames);
  EXPECT_EQ(layout.ringFrames, GetParam().expected.ringFrames);
  EXPECT_EQ(layout.ringBlocks, GetParam().expected.ringBlocks);
}

TEST(BlockLayout, TheProgramsRateGivesTheSharedBlockLength) {
  EXPECT_EQ(blockLayout(OUTPUT_RATE).blockFrames, OUTPUT_BLOCK_FRAMES);
}

INSTANTIATE_TEST_SUITE_P(Rates, BlockLayoutAtRate,
                         ::testing::Values(LayoutCase{44100, {884, 88400, 100}},  // not 882
                                           LayoutCase{48000, {960, 96000, 100}}, LayoutCase{22050, {444, 44400, 100}},
                                           LayoutCase{11025, {220, 22000, 100}}, LayoutCase{0, {0, 0, 0}},
                                           LayoutCase{-44100, {0, 0, 0}}),
                         testsupport::PrintedName());

TEST(BlockLayout, TheRingHoldsTheMillisecondsAskedInWholeBlocks) {
  const std::pair<int, BlockLayout> cases[] = {
      {2000, {884, 88400, 100}}, {6000, {884, 265200, 300}}, {50, {884, 1768, 2}}, {39, {0, 0, 0}}, {0, {0, 0, 0}}};
  for (const auto& [milliseconds, expected] : cases) {
    BlockLayout layout = blockLayout(44100, milliseconds);
    EXPECT_EQ(layout.blockFrames, expected.blockFrames) << milliseconds;
    EXPECT_EQ(layout.ringFrames, expected.ringFrames) << milliseconds;
    EXPECT_EQ(layout.ringBlocks, expected.ringBlocks) << milliseconds;
  }
}

constexpr int BLOCK = 884;  // frames at 44100 Hz
constexpr int RING_BLOCKS = 100;
// How long a test waits for a poll that must not come: no thread is left to make it.
constexpr std::chrono::milliseconds NO_THREAD_WAIT{100};

class WaveOutputTest : public ::testing::Test {
 protected:
  void open() { ASSERT_TRUE(output.openDevice(44100)); }
  void play() { ASSERT_TRUE(output.playSong(&source)); }

  // The block that the last fill of ring slot `slot` rendered, once the device
  // has reached absolute block `reached` (every earlier block refilled once).
  static int lastFillOf(int slot, int reached) {
    int lap = (reached + RING_BLOCKS - 1 - slot) / RING_BLOCKS;
    return slot + lap * RING_BLOCKS;
  }

  void expectRingHolds(int reached) {
    const platform::PcmRing* ring = device.playing();
    ASSERT_NE(ring, nullptr);
    for (int slot = 0; slot < RING_BLOCKS; ++slot) {
      int block = lastFillOf(slot, reached);
      std::size_t base = static_cast<std::size_t>(slot) * BLOCK * 2;
      for (std::size_t i = 0; i < BLOCK * 2; ++i) {
        if (ring->sample(base + i) != CountingSource::sampleOf(block, i)) {
          ADD_FAILURE() << "slot " << slot << " sample " << i << " is not from block " << block;
          return;
        }
      }
    }
  }

  void expectHeard(int block) {
    SongPosition position = CountingSource::positionOf(block);
    EXPECT_EQ(output.songOrder(&source), position.order);
    EXPECT_EQ(output.songRow(&source), position.row);
  }

  ManualAudioDevice device;
  CountingSource source;
  WaveOutput output{device};
};

TEST_F(WaveOutputTest, PrefillMixesTheWholeRingBeforeTheDeviceStarts) {
  open();
  EXPECT_EQ(device.openedRate, 44100);
  play();
  EXPECT_EQ(source.restarts.load(), 1);
  EXPECT_EQ(source.rendered.load(), RING_BLOCKS);
  EXPECT_EQ(source.lastFrames.load(), BLOCK);
  EXPECT_EQ(device.writes, 1);
  ASSERT_NE(device.playing(), nullptr);
  EXPECT_EQ(device.playing()->frames(), 88400);
  expectRingHolds(0);
  // Heard now: the position at the end of the first 884 frames.
  expectHeard(0);
}

TEST_F(WaveOutputTest, ADeviceThatAsksForALongerRingGetsItMixedBeforeItStarts) {
  device.ringLength = 6000;
  open();
  play();
  EXPECT_EQ(source.rendered.load(), 3 * RING_BLOCKS);
  ASSERT_NE(device.playing(), nullptr);
  EXPECT_EQ(device.playing()->frames(), 3 * 88400);
  expectHeard(0);
}

struct DeviceStep {
  int block;        // absolute block the device plays, laps counted
  int frameInside;  // 0 .. 883
};

TEST_F(WaveOutputTest, HeardPositionAndRefillsFollowTheDeviceBlockByBlock) {
  open();
  play();
  const DeviceStep steps[] = {{0, 500},  {1, 0},   {1, 883}, {2, 442}, {7, 1},   {50, 0},
                              {99, 883}, {100, 0}, {101, 3}, {180, 0}, {250, 17}};
  for (const DeviceStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "device at block " << step.block << " frame " << step.frameInside);
    std::uint64_t frames = static_cast<std::uint64_t>(step.block) * BLOCK + step.frameInside;
    ASSERT_TRUE(device.moveTo(frames * 4));
    // Every block the device has left is refilled with the music one ring later.
    EXPECT_EQ(source.rendered.load(), step.block + RING_BLOCKS);
    expectHeard(step.block);
    expectRingHolds(step.block);
  }
}

TEST_F(WaveOutputTest, StopSilencesAtOnceAndKeepsTheLastHeardPosition) {
  open();
  play();
  ASSERT_TRUE(device.moveTo(static_cast<std::uint64_t>(3 * BLOCK + 10) * 4));
  int resetsBefore = device.resets;
  EXPECT_TRUE(output.stopSong(&source));
  EXPECT_FALSE(output.playing());
  EXPECT_EQ(device.playing(), nullptr);
  EXPECT_EQ(device.resets, resetsBefore + 1);
  int renderedAtStop = source.rendered.load();
  EXPECT_FALSE(device.moveTo(static_cast<std::uint64_t>(9 * BLOCK) * 4, NO_THREAD_WAIT))
      << "the output thread still polls";
  EXPECT_EQ(source.rendered.load(), renderedAtStop);
  expectHeard(3);
  output.closeDevice();
  EXPECT_EQ(device.closes, 1);
  expectHeard(3);
}

TEST_F(WaveOutputTest, SongIsHeardOnceTheDevicePlaysPastItsFirstFrame) {
  EXPECT_FALSE(output.songHeard()) << "nothing plays";
  open();
  play();
  EXPECT_FALSE(output.songHeard()) << "the device is still at frame 0";
  ASSERT_TRUE(device.moveTo(4));
  EXPECT_TRUE(output.songHeard());
  EXPECT_TRUE(output.stopSong(&source));
  EXPECT_FALSE(output.songHeard()) << "stopped";
  play();
  EXPECT_FALSE(output.songHeard()) << "played again, from the start";
}

TEST_F(WaveOutputTest, PlayingAgainStartsTheSongOver) {
  open();
  play();
  ASSERT_TRUE(device.moveTo(static_cast<std::uint64_t>(20 * BLOCK) * 4));
  play();
  EXPECT_EQ(source.restarts.load(), 2);
  EXPECT_EQ(source.rendered.load(), RING_BLOCKS);
  EXPECT_EQ(device.writes, 2);
  expectHeard(0);
  expectRingHolds(0);
}

TEST_F(WaveOutputTest, QueriesAndStopAreHarmlessWithoutPlayback) {
  // Nothing opened or played yet.
  EXPECT_EQ(output.songOrder(&source), 0);
  EXPECT_EQ(output.songRow(&source), 0);
  EXPECT_TRUE(output.stopSong(&source));
  EXPECT_FALSE(output.stopSong(nullptr));
  EXPECT_FALSE(output.playSong(nullptr));
  EXPECT_FALSE(output.playSong(&source)) << "no device is open";
  EXPECT_EQ(source.rendered.load(), 0);
  output.closeDevice();
  EXPECT_EQ(device.resets + device.closes, 0);

  // Opened but not played.
  open();
  EXPECT_EQ(output.songOrder(&source), 0);
  EXPECT_EQ(output.songRow(&source), 0);

  // A null song reports 0 even while another plays.
  play();
  ASSERT_TRUE(device.moveTo(static_cast<std::uint64_t>(70 * BLOCK) * 4));
  EXPECT_EQ(output.songOrder(nullptr), 0);
  EXPECT_EQ(output.songRow(nullptr), 0);
  EXPECT_NE(output.songRow(&source), 0);
}

TEST_F(WaveOutputTest, RefusedDeviceIsReported) {
  device.openSucceeds = false;
  EXPECT_FALSE(output.openDevice(44100));
  EXPECT_FALSE(output.playSong(&source));
  EXPECT_EQ(device.writes, 0);
}

// A reader on another thread polls the heard position without pause while
// the device runs through many laps of the ring in strides of many blocks (so
// each poll of the output thread refills dozens of blocks). Whatever moment
// the reader hits, the position it gets belongs to a block the device has
// already reached: the refill of the block just left (its entry becomes the
// position one ring, about 2 s, later) must never be visible as heard.
TEST_F(WaveOutputTest, ReaderOnAnotherThreadNeverHearsPastTheDeviceDuringRefills) {
  open();
  play();
  // Absolute block the device has been moved to: raised before each move,
  // so the output thread never refills past what the reader compares with.
  std::atomic<int> deviceBlock{0};
  std::atomic<bool> done{false};
  std::atomic<int> polls{0};
  std::atomic<int> worstLead{0};  // blocks the heard position ran ahead, at most
  std::thread reader([&] {
    while (!done.load(std::memory_order_acquire)) {
      int order = output.songOrder(&source);
      int limit = deviceBlock.load(std::memory_order_acquire);
      // positionOf(block) has order (block + 1) / 64: the earliest block with
      // the order read is order * 64 - 1. (Order and row are separate reads
      // that may straddle a move; the order alone shows a lead of a ring.)
      int lead = order * 64 - 1 - limit;
      if (lead > worstLead.load()) worstLead.store(lead);
      polls.fetch_add(1, std::memory_order_relaxed);
    }
  });
  // Strides below one ring, with odd frames inside the block; 16000 blocks in
  // all stay below the 256 orders at which the packed order wraps.
  constexpr int STRIDES[] = {97, 61, 83, 99, 41};
  int block = 0;
  for (int move = 0; block + 99 < 16000; ++move) {
    block += STRIDES[move % 5];
    deviceBlock.store(block, std::memory_order_release);
    const std::uint64_t frame = static_cast<std::uint64_t>(block) * BLOCK + static_cast<std::uint64_t>(move % 7) * 100;
    ASSERT_TRUE(device.moveTo(frame * 4));
  }
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(source.rendered.load(), block + RING_BLOCKS);
  EXPECT_GT(polls.load(), 1000) << "the reader barely ran";
  EXPECT_LE(worstLead.load(), 0) << "the heard position ran " << worstLead.load() << " blocks ahead of the device";
  expectHeard(block);
}

// A device that calls the refill itself, as the browser's does (its page has
// one thread): the output starts no thread, and each call refills what the
// device has played past.
class SelfRefillingDevice : public ManualAudioDevice {
 public:
  bool callsRefill() const override { return true; }
  void setRefill(std::function<void()> refillCall) override { refill = std::move(refillCall); }

  // Moves the play position (no thread is there to poll it) and calls the refill, if one is set.
  void playTo(std::uint64_t bytes) {
    moveTo(bytes, std::chrono::milliseconds(0));
    if (refill) refill();
  }

  std::function<void()> refill;
};

TEST(WaveOutputRefilledByDevice, RefillsAndHeardPositionFollowTheDeviceWithoutAThread) {
  SelfRefillingDevice device;
  CountingSource source;
  WaveOutput output(device);
  ASSERT_TRUE(output.openDevice(44100));
  ASSERT_TRUE(output.playSong(&source));
  ASSERT_TRUE(device.refill) << "the device was given no refill";
  EXPECT_TRUE(output.playing());
  EXPECT_EQ(source.rendered.load(), RING_BLOCKS);

  // Moved on without a call: nothing polls, nothing is refilled.
  EXPECT_FALSE(device.moveTo(static_cast<std::uint64_t>(6 * BLOCK) * 4, NO_THREAD_WAIT)) << "a thread polls";
  EXPECT_EQ(source.rendered.load(), RING_BLOCKS);

  const DeviceStep steps[] = {{6, 0}, {6, 883}, {40, 12}, {99, 883}, {100, 0}, {180, 441}};
  for (const DeviceStep& step : steps) {
    SCOPED_TRACE(::testing::Message() << "device at block " << step.block << " frame " << step.frameInside);
    device.playTo((static_cast<std::uint64_t>(step.block) * BLOCK + step.frameInside) * 4);
    EXPECT_EQ(source.rendered.load(), step.block + RING_BLOCKS);
    SongPosition heard = CountingSource::positionOf(step.block);
    EXPECT_EQ(output.songOrder(&source), heard.order);
    EXPECT_EQ(output.songRow(&source), heard.row);
  }

  // Stopped: the device is told to stop calling, and the last heard position stays.
  EXPECT_TRUE(output.stopSong(&source));
  EXPECT_FALSE(device.refill) << "the refill was not taken back";
  EXPECT_FALSE(output.playing());
  SongPosition last = CountingSource::positionOf(180);
  EXPECT_EQ(output.songOrder(&source), last.order);
  EXPECT_EQ(output.songRow(&source), last.row);
}

TEST(WaveOutputLifetime, DestroyingWhilePlayingEndsTheThreadAndClosesTheDevice) {
  ManualAudioDevice device;
  CountingSource source;
  {
    WaveOutput output(device);
    ASSERT_TRUE(output.openDevice(44100));
    ASSERT_TRUE(output.playSong(&source));
    ASSERT_TRUE(device.moveTo(static_cast<std::uint64_t>(5 * BLOCK) * 4));
  }
  EXPECT_EQ(device.closes, 1);
  EXPECT_EQ(device.playing(), nullptr);
  int rendered = source.rendered.load();
  EXPECT_FALSE(device.moveTo(static_cast<std::uint64_t>(9 * BLOCK) * 4, NO_THREAD_WAIT));
  EXPECT_EQ(source.rendered.load(), rendered);
}

}  // namespace
