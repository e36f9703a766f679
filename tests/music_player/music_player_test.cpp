// MusicPlayer on a hand-driven device with a small module: what start-up
// failures report, that stop is always harmless, and that the music heard and
// the position reported follow the offline render block by block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "case_names.h"
#include "fixture_module.h"
#include "manual_audio_device.h"
#include "music/player/music_player.h"

namespace {

// RING_BLOCKS matches the 100 blocks of 884 frames that the manual device's default 2000 ms ring
// holds at 44100 Hz.
constexpr int BLOCK = OUTPUT_BLOCK_FRAMES;
constexpr int RING_BLOCKS = 100;

class MusicPlayerTest : public ::testing::Test {
 protected:
  // The player takes ownership of the device, so the raw pointer stays valid only as long as the
  // player does.
  MusicPlayerTest() {
    auto owned = std::make_unique<ManualAudioDevice>();
    device = owned.get();
    player = std::make_unique<MusicPlayer>(std::move(owned), &fixture::findModule);
  }

  void moveDeviceTo(int block) {
    // Each frame is two 16-bit samples, four bytes, so block 3 is 3 * 884 * 4 = 10608 bytes;
    // moveTo gives false when no thread polls within its patience.
    ASSERT_TRUE(device->moveTo(static_cast<std::uint64_t>(block) * BLOCK * 4)) << "no output thread";
  }

  // Ring slot block % 100 holds the offline render's block `block`.
  void expectRingHolds(int block) {
    const fixture::OfflineRender& offline = fixture::offlineRender(block + 1);
    ASSERT_GT(static_cast<int>(offline.blocks.size()), block);
    const platform::PcmRing* ring = device->playing();
    ASSERT_NE(ring, nullptr);
    // Blocks are 884 interleaved stereo frames, 1768 samples, so block 150 sits in slot 50
    // starting at sample 50 * 1768 = 88400.
    std::size_t base = static_cast<std::size_t>(block % RING_BLOCKS) * BLOCK * 2;
    for (std::size_t i = 0; i < BLOCK * 2; ++i) {
      // Stops at the first mismatch, so one wrong block adds one failure and not 1768.
      if (ring->sample(base + i) != offline.blocks[block][i]) {
        ADD_FAILURE() << "block " << block << " differs from the offline render at sample " << i;
        return;
      }
    }
  }

  // The device plays the offline block `block` and the player reports where it ends.
  void expectHearing(int block) {
    expectRingHolds(block);
    const fixture::OfflineRender& offline = fixture::offlineRender(block + 1);
    ASSERT_GT(static_cast<int>(offline.positions.size()), block);
    // The player must report exactly where the offline render stood at the end of the block the
    // device is playing.
    EXPECT_EQ(player->order(), offline.positions[block].order);
    EXPECT_EQ(player->row(), offline.positions[block].row);
  }

  ManualAudioDevice* device = nullptr;  // owned by the player
  std::unique_ptr<MusicPlayer> player;
};

TEST_F(MusicPlayerTest, InitOpensTheDeviceAtTheProgramRate) {
  EXPECT_TRUE(player->init());
  EXPECT_EQ(device->opens, 1);
  EXPECT_EQ(device->openedRate, 44100);
}

TEST_F(MusicPlayerTest, InitFailsWithoutADevice) {
  device->openSucceeds = false;
  EXPECT_FALSE(player->init());
}

struct LoadCase {
  const char* name;
  bool loads;
};

class MusicPlayerLoad : public MusicPlayerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MusicPlayerLoad, OnlyAPlayableModuleLoads) {
  ASSERT_TRUE(player->init());
  // "FOREIGN" is not an XM module and an unknown name yields an empty span, so only "MODULE" may
  // load.
  EXPECT_EQ(player->load(GetParam().name), GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Modules, MusicPlayerLoad,
                         ::testing::Values(LoadCase{"MODULE", true}, LoadCase{"FOREIGN", false},
                                           LoadCase{"NO SUCH RESOURCE", false}),
                         testsupport::NameField());

// The steps a start-up may get through before the show ends.
struct LifecycleCase {
  const char* label;
  bool deviceOpens;
  bool callInit;
  const char* loadName;  // null: load never called
  bool callPlay;
};

class MusicPlayerStop : public MusicPlayerTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(MusicPlayerStop, StopIsHarmlessAndThePositionStaysZeroUntilPlay) {
  const LifecycleCase& steps = GetParam();
  device->openSucceeds = steps.deviceOpens;
  // Results are ignored: each step may fail and the later steps still run, as a start-up that
  // pressed on would.
  if (steps.callInit) player->init();
  if (steps.loadName) player->load(steps.loadName);
  if (steps.callPlay) player->play();
  // None of these cases reaches a successful play with a loaded module, so the device must never
  // receive a ring.
  EXPECT_EQ(device->writes, 0) << "nothing may play";
  EXPECT_EQ(player->order(), 0);
  EXPECT_EQ(player->row(), 0);
  player->stop();
  // Stopping twice checks that a stop after a stop is harmless too.
  player->stop();
  EXPECT_EQ(player->order(), 0);
  EXPECT_EQ(player->row(), 0);
  EXPECT_EQ(device->playing(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lifecycles, MusicPlayerStop,
                         ::testing::Values(LifecycleCase{"nothing", true, false, nullptr, false},
                                           LifecycleCase{"initFailed", false, true, "MODULE", true},
                                           LifecycleCase{"loadFailed", true, true, "FOREIGN", true},
                                           LifecycleCase{"neverLoaded", true, true, nullptr, true},
                                           LifecycleCase{"loadedNotPlayed", true, true, "MODULE", false}),
                         [](const ::testing::TestParamInfo<LifecycleCase>& param) {
                           return std::string(param.param.label);
                         });

TEST_F(MusicPlayerTest, PlaysTheOfflineRenderBlockByBlock) {
  ASSERT_TRUE(player->init());
  ASSERT_TRUE(player->load("MODULE"));
  player->play();
  ASSERT_NE(device->playing(), nullptr);
  // Right after play: the position at the end of the first 884 frames, and
  // the whole ring mixed.
  expectHearing(0);
  // Play prefills the whole ring, so slots 1 to 99 already hold offline blocks 1 to 99 before the
  // device moves.
  for (int block = 1; block < RING_BLOCKS; ++block) expectRingHolds(block);
  // Moves only forward, crossing the ring's wrap at 99, 100 and 101 and going past two laps, so
  // slots refilled one ring later are checked against the offline render as well.
  for (int reached : {1, 2, 3, 5, 8, 13, 40, 41, 42, 99, 100, 101, 150, 199, 230}) {
    SCOPED_TRACE(::testing::Message() << "device at block " << reached);
    moveDeviceTo(reached);
    expectHearing(reached);
  }
  // The song sounded and went past its first orders on the way.
  const fixture::OfflineRender& offline = fixture::offlineRender(231);
  // A silent render would match a silent ring trivially; block 10 having sound rules that out.
  EXPECT_TRUE(std::any_of(offline.blocks[10].begin(), offline.blocks[10].end(), [](std::int16_t v) { return v != 0; }));
  // An order above 0 shows the position checks did not all compare order 0.
  EXPECT_GT(offline.positions[230].order, 0);
}

TEST_F(MusicPlayerTest, StopSilencesAndKeepsTheLastHeardPosition) {
  ASSERT_TRUE(player->init());
  ASSERT_TRUE(player->load("MODULE"));
  player->play();
  moveDeviceTo(60);
  SongPosition heard = fixture::offlineRender(61).positions[60];
  // A position of order 0, row 0 would let the checks after stop pass even if stop reset the
  // position.
  ASSERT_NE(heard.order + heard.row, 0) << "the fixture must have moved";
  player->stop();
  EXPECT_EQ(device->playing(), nullptr);
  EXPECT_EQ(device->closes, 1);
  // Repeated queries must give the same answer: reading the position neither advances nor clears
  // it.
  for (int query = 0; query < 3; ++query) {
    EXPECT_EQ(player->order(), heard.order);
    EXPECT_EQ(player->row(), heard.row);
  }
}

}  // namespace
