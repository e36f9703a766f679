/*
 * Tests how the Mixer plays voices: gain ramps whose length follows the output rate, forward,
 * ping-pong and unlooped playback, interpolation between frames, sample reads that stay in bounds
 * for stray voice states with each available kernel, and convertBlock's float-to-int16 conversion.
 * The helpers build samples whose frame i holds i, so a full-gain voice outputs its own read
 * position. They start slot 0 at full left gain with no ramp, and mix into a zeroed interleaved
 * stereo buffer. Each test sets VoiceSlot fields directly, calls mixVoices once or several times,
 * then checks the samples and the slot state that is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixtures.h"

namespace {

// A sample whose frame i holds i (so the output of a full-gain voice is its position).
XmSample rampSample(std::uint32_t length, std::uint8_t mode = loopNone, std::uint32_t loopStart = 0,
                    std::uint32_t loopLength = 0) {
  XmSample sample;
  sample.length = length;
  sample.loopMode = mode;
  // An unlooped sample keeps loopStart 0 and a loop length equal to its length, so loopEnd() falls
  // on the first frame past the data.
  sample.loopStart = mode == loopNone ? 0 : loopStart;
  sample.loopLength = mode == loopNone ? length : loopLength;
  // The data holds SAMPLE_PADDING_FRAMES zero frames beyond the sample, so interpolation can read
  // one frame past the end.
  sample.data.assign(length + SAMPLE_PADDING_FRAMES, 0);
  for (std::uint32_t i = 0; i < length; ++i) sample.data[i] = static_cast<std::int16_t>(i);
  // The frame at the loop end is set to whatever play reaches next, so interpolating across the
  // end reads the right neighbour. For a forward loop that is the loop start (loop 100 + 50: frame
  // 150 becomes 100). For ping-pong it repeats the last loop frame, where play turns.
  std::uint32_t end = sample.loopEnd();
  if (mode == loopForward) sample.data[end] = sample.data[loopStart];
  if (mode == loopPingPong) sample.data[end] = sample.data[end - 1];
  return sample;
}

XmSample constantSample(std::uint32_t length, std::int16_t value) {
  XmSample sample = rampSample(length);
  // Only the first `length` frames change; the padding and any loop-end frame stay zero.
  std::fill(sample.data.begin(), sample.data.begin() + length, value);
  return sample;
}

// Starts `sample` in slot 0 at full gain on the left only, without a ramp.
VoiceSlot& startSteady(Mixer& mixer, const XmSample& sample, double step = 1.0) {
  VoiceSlot& voice = mixer.slot(0);
  voice.sample = &sample;
  voice.volume = 255;
  voice.pan = 255;
  voice.targetLeft = 255;
  voice.targetRight = 0;
  // A level equal to the target shifted left by 8 (255 * 256) means no ramp is pending, so the
  // first frame already plays at full gain.
  voice.levelLeft = 255 * 256;
  voice.levelRight = 0;
  voice.stepInteger = static_cast<std::uint32_t>(step);
  // The step is split into whole frames and a 32-bit fraction of a frame: 0.25 gives stepInteger 0
  // and stepFraction 0x40000000.
  voice.stepFraction = static_cast<std::uint32_t>((step - std::floor(step)) * 4294967296.0);
  return voice;
}

std::vector<float> mix(Mixer& mixer, int frames) {
  // Interleaved stereo with left at even indices and right at odd ones. The buffer starts at zero,
  // so it ends up holding exactly what the voices add.
  std::vector<float> buffer(2 * static_cast<std::size_t>(frames), 0.0f);
  mixer.mixVoices(buffer.data(), frames);
  return buffer;
}

TEST(Mixer, RampLengthFollowsTheRate) {
  // The ramp lasts about 128 frames at 44100 Hz, scaled by the rate: 22050 gives 64, and 48000
  // gives 128 × 48000 / 44100 = 139.3, kept as 139.
  EXPECT_EQ(Mixer(44100).rampLength(), 128);
  EXPECT_EQ(Mixer(22050).rampLength(), 64);
  EXPECT_EQ(Mixer(48000).rampLength(), 139);
}

TEST(Mixer, NewNoteRampsUpLinearlyToFullGainIn128Frames) {
  XmSample sample = constantSample(1000, 10000);
  Mixer mixer;
  VoiceSlot& voice = startSteady(mixer, sample);
  // With target 255 and level 0 a ramp begins. Frame k plays 10000 × k / 128, and from frame 128
  // on it plays exactly 10000.
  voice.levelLeft = 0;  // a note start: from silence
  std::vector<float> out = mix(mixer, 200);
  for (int k = 0; k < 128; ++k) EXPECT_NEAR(out[2 * k], 10000.0 * k / 128.0, 0.05) << k;
  for (int k = 128; k < 200; ++k) EXPECT_EQ(out[2 * k], 10000.0f) << k;
  for (int k = 0; k < 200; ++k) EXPECT_EQ(out[2 * k + 1], 0.0f);  // pan 255: all left
  EXPECT_EQ(voice.rampFramesLeft, 0);
  EXPECT_EQ(voice.levelLeft, 255 * 256);
}

TEST(Mixer, VolumeChangeRampsAcrossCallsAndPanZeroIsAllRight) {
  XmSample sample = constantSample(1000, 10000);
  Mixer mixer;
  VoiceSlot& voice = startSteady(mixer, sample);
  voice.pan = 0;
  voice.targetLeft = 0;
  voice.targetRight = 255;
  voice.levelLeft = 0;
  voice.levelRight = 255 * 256;
  std::vector<float> steady = mix(mixer, 10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(steady[2 * k], 0.0f);
    EXPECT_EQ(steady[2 * k + 1], 10000.0f);
  }
  // Target 51 is a fifth of 255, so the right channel falls from 10000 to 2000, that is 8000 over
  // 128 frames. The ramp runs 50 frames in the first call and its last 78 in the next.
  voice.targetRight = 51;  // to a fifth
  std::vector<float> first = mix(mixer, 50);
  std::vector<float> rest = mix(mixer, 100);
  for (int k = 0; k < 50; ++k) EXPECT_NEAR(first[2 * k + 1], 10000.0 - 8000.0 * k / 128.0, 0.5) << k;
  for (int k = 0; k < 78; ++k) EXPECT_NEAR(rest[2 * k + 1], 10000.0 - 8000.0 * (k + 50) / 128.0, 0.5) << k;
  for (int k = 78; k < 100; ++k) EXPECT_EQ(rest[2 * k + 1], 2000.0f) << k;
}

TEST(Mixer, ForwardLoopRepeatsItsFramesAtStepOne) {
  XmSample sample = rampSample(200, loopForward, 100, 50);
  Mixer mixer;
  startSteady(mixer, sample);
  std::vector<float> out = mix(mixer, 400);
  for (int k = 0; k < 400; ++k) {
    // Frames 0 to 149 play once, then the loop 100 to 149 repeats every 50 frames: frame 175 reads
    // 100 + 25 = 125.
    int expected = k < 150 ? k : 100 + (k - 150) % 50;
    ASSERT_EQ(out[2 * k], static_cast<float>(expected)) << k;
  }
}

TEST(Mixer, PingPongLoopTurnsAtBothEnds) {
  XmSample sample = rampSample(150, loopPingPong, 100, 50);
  Mixer mixer;
  VoiceSlot& voice = startSteady(mixer, sample);
  std::vector<float> out = mix(mixer, 260);
  // The sample is 150 frames long with a ping-pong loop from 100 to 149. Play runs up to 149,
  // repeats 149 at the turn, falls to 100, and then rises again.
  for (int k = 0; k < 150; ++k) ASSERT_NEAR(out[2 * k], k, 1e-3) << k;
  // Just below the loop end, moving down to the loop start...
  EXPECT_NEAR(out[2 * 150], 149.0, 1e-3);
  for (int j = 1; j < 50; ++j) ASSERT_NEAR(out[2 * (150 + j)], 150 - j, 1e-3) << j;
  // ...then up again.
  for (int k = 200; k < 250; ++k) ASSERT_NEAR(out[2 * k], k - 100, 1e-3) << k;
  // A looped sample never ends, so the slot keeps its sample.
  EXPECT_NE(voice.sample, nullptr);
}

TEST(Mixer, SampleWithoutLoopStopsAfterItsLastFrame) {
  XmSample sample = rampSample(100);
  Mixer mixer;
  VoiceSlot& voice = startSteady(mixer, sample);
  std::vector<float> out = mix(mixer, 150);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(out[2 * k], static_cast<float>(k));
  for (int k = 100; k < 150; ++k) ASSERT_EQ(out[2 * k], 0.0f);
  // Once the last frame has played, the slot drops its sample and rewinds its position to 0; the
  // remaining frames stay silent.
  EXPECT_EQ(voice.sample, nullptr);
  EXPECT_EQ(voice.position, 0u);
}

TEST(Mixer, InterpolatesBetweenFrames) {
  XmSample sample = rampSample(100);
  Mixer mixer;
  startSteady(mixer, sample, 0.25);
  std::vector<float> out = mix(mixer, 20);
  // At step 0.25, frame k reads position k / 4, linearly interpolated between two neighbouring
  // frames whose values are their indices, giving 0.25 × k.
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(out[2 * k], 0.25 * k, 1e-4) << k;
}

TEST(Mixer, EmptySampleStopsWithoutReading) {
  Mixer mixer;
  // emptySample comes from the fixtures. The slot must be cleared on the first mix and add
  // nothing.
  VoiceSlot& voice = startSteady(mixer, emptySample);
  std::vector<float> out = mix(mixer, 10);
  EXPECT_EQ(voice.sample, nullptr);
  for (float value : out) EXPECT_EQ(value, 0.0f);
}

TEST(Mixer, SilentSlotAdvancesExactlyAsAudibleOne) {
  // A handed-off note keeps moving after its ramp with zero gains; its
  // position must match that of the same voice mixed audibly.
  XmSample sample = rampSample(5000, loopPingPong, 1000, 3000);
  for (double step : {1.0, 0.7372, 2.123456789, 13.5}) {
    Mixer audible, silent;
    VoiceSlot& a = startSteady(audible, sample, step);
    VoiceSlot& b = startSteady(silent, sample, step);
    // Both ramp targets and levels are zero here, so this slot only advances its position.
    b.targetLeft = 0;
    b.levelLeft = 0;
    // A nonzero starting fraction means each step's carry into the position is exercised, not only
    // whole frames.
    a.fraction = b.fraction = 0x12345679;
    // 30 calls of 997 frames each cover many passes of the 3000-frame ping-pong loop at every
    // step, 13.5 included, so both turns are crossed many times.
    for (int call = 0; call < 30; ++call) {
      mix(audible, 997);
      mix(silent, 997);
      ASSERT_EQ(a.position, b.position) << step << " " << call;
      ASSERT_EQ(a.fraction, b.fraction) << step << " " << call;
      ASSERT_EQ(a.direction, b.direction) << step << " " << call;
    }
  }
}

TEST(Mixer, SplittingACallChangesNothing) {
  XmSample sample = rampSample(3000, loopForward, 500, 2000);
  Mixer whole, pieces;
  for (Mixer* mixer : {&whole, &pieces}) {
    VoiceSlot& voice = startSteady(*mixer, sample, 1.618);
    voice.levelLeft = 0;
    // Both voices ramp, left up from 0 and right up to 100, so the 1 + 7 + 120 split ends exactly
    // at frame 128. That is a ramp's end, and the later pieces are steady.
    voice.targetRight = 100;
  }
  std::vector<float> one = mix(whole, 5000);
  std::vector<float> joined;
  // The pieces sum to 1 + 7 + 120 + 128 + 1000 + 3744 = 5000 frames, the same as the single call,
  // and the joined output must match it bit for bit.
  for (int size : {1, 7, 120, 128, 1000, 3744}) {
    std::vector<float> part = mix(pieces, size);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  ASSERT_EQ(joined.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) ASSERT_EQ(joined[i], one[i]) << i;
}

// Gain ramps of many slots at once, begun in different calls so that they
// end at different frames: every slot's gains grow by one float addition of
// its delta a frame, and the slots add into the buffer in slot order.
TEST(Mixer, ManyRampsEachAddTheirDeltaEveryFrameAndSumInSlotOrder) {
  XmSample sample = constantSample(20000, 1000);
  Mixer mixer;
  struct Expected {
    int slot;
    float gainLeft, gainRight, deltaLeft, deltaRight;
    int framesLeft, targetLeft, targetRight;
  };
  std::vector<Expected> voices;
  for (int k = 0; k < 19; ++k) {  // three groups of eight lanes, the last one partial
    int slot = (k * 7) % VOICE_SLOT_COUNT;
    VoiceSlot& voice = mixer.slot(slot);
    voice.sample = &sample;
    voice.levelLeft = (k * 37 % 256) * 256;
    voice.levelRight = (k * 91 % 256) * 256;
    // The target is the level's high byte, so each slot starts steady at its own gain.
    voice.targetLeft = voice.levelLeft >> 8;  // steady until its target changes
    voice.targetRight = voice.levelRight >> 8;
    voices.push_back({slot, voice.levelLeft / 256.0f / 255.0f, voice.levelRight / 256.0f / 255.0f, 0.0f, 0.0f, 0,
                      voice.targetLeft, voice.targetRight});
  }
  // The expected sums are built in slot order because float addition is not associative: adding in
  // another order could change the last bit.
  std::sort(voices.begin(), voices.end(), [](const Expected& a, const Expected& b) { return a.slot < b.slot; });
  const float inverse = 1.0f / 128.0f;
  const int calls[] = {40, 3, 128, 77, 200, 1, 130, 90};
  for (int call = 0; call < 8; ++call) {
    for (std::size_t k = 0; k < voices.size(); ++k) {
      // Which slots get new targets rotates with the call index, so ramps start in different calls
      // and end at different frames within a call.
      if ((k + static_cast<std::size_t>(call)) % 3 != 0) continue;  // a third of the slots get new targets
      Expected& e = voices[k];
      VoiceSlot& voice = mixer.slot(e.slot);
      voice.targetLeft = (voice.targetLeft + 53 + call) % 256;
      voice.targetRight = (voice.targetRight * 3 + call) % 256;
      // A new ramp from the level reached, rounded as the mixer keeps it.
      int levelLeft = static_cast<int>(std::lround(static_cast<double>(e.gainLeft * 255.0f * 256.0f)));
      int levelRight = static_cast<int>(std::lround(static_cast<double>(e.gainRight * 255.0f * 256.0f)));
      // A finished ramp has settled exactly on its target, so its level is the target × 256 with
      // no rounding.
      if (e.framesLeft == 0) levelLeft = e.targetLeft * 256, levelRight = e.targetRight * 256;
      e.gainLeft = levelLeft / 256.0f / 255.0f;
      e.gainRight = levelRight / 256.0f / 255.0f;
      // The per-frame delta spreads the gap between the new target and the level's high byte over
      // 128 frames, in units of full gain 1.0 = 255.
      e.deltaLeft = static_cast<float>(voice.targetLeft - (levelLeft >> 8)) / 255.0f * inverse;
      e.deltaRight = static_cast<float>(voice.targetRight - (levelRight >> 8)) / 255.0f * inverse;
      e.framesLeft = 128;
      e.targetLeft = voice.targetLeft;
      e.targetRight = voice.targetRight;
    }
    std::vector<float> out = mix(mixer, calls[call]);
    for (int frame = 0; frame < calls[call]; ++frame) {
      float left = 0.0f, right = 0.0f;
      for (Expected& e : voices) {
        bool ramping = e.framesLeft > 0;
        // A steady slot plays target / 255 directly, while a ramping slot plays the gain it has
        // accumulated and then adds its delta.
        left += 1000.0f * (ramping ? e.gainLeft : static_cast<float>(e.targetLeft) / 255.0f);
        right += 1000.0f * (ramping ? e.gainRight : static_cast<float>(e.targetRight) / 255.0f);
        if (!ramping) continue;
        e.gainLeft += e.deltaLeft;
        e.gainRight += e.deltaRight;
        // On the ramp's last frame the gain snaps to the exact target, so rounding in the
        // accumulated deltas does not carry on.
        if (--e.framesLeft == 0) {
          e.gainLeft = e.targetLeft / 255.0f;
          e.gainRight = e.targetRight / 255.0f;
        }
      }
      // Exact equality: the mixer must perform the same float operations in the same order as this
      // model.
      ASSERT_EQ(out[2 * static_cast<std::size_t>(frame)], left) << call << " " << frame;
      ASSERT_EQ(out[2 * static_cast<std::size_t>(frame) + 1], right) << call << " " << frame;
    }
  }
}

// One stray voice state: its loop mode, a start position, a direction (1 forward, 2 backward) and
// a step that ordinary note starts would not produce.
struct StrayCase {
  const char* name;
  std::uint8_t mode;
  std::uint32_t position;
  int direction;
  double step;
};

class StrayVoiceTest : public ::testing::TestWithParam<StrayCase> {};

// Every mixing loop this processor runs: the bounds tests read with each.
std::vector<MixKernel> availableKernels() {
  // The portable loop always runs; the AVX2 loop is added only where the processor supports it.
  std::vector<MixKernel> kernels{MixKernel::Portable};
  if (Mixer::kernelAvailable(MixKernel::Avx2)) kernels.push_back(MixKernel::Avx2);
  return kernels;
}

const char* kernelName(MixKernel kernel) { return kernel == MixKernel::Avx2 ? "avx2" : "portable"; }

TEST_P(StrayVoiceTest, NeverReadsOutsideTheSample) {
  // Positions and steps no note start produces; the sanitizer build checks the reads.
  const StrayCase& c = GetParam();
  for (MixKernel kernel : availableKernels()) {
    SCOPED_TRACE(kernelName(kernel));
    // The sample is 64 frames long; a looped mode gets the loop 20 to 22, only 3 frames.
    XmSample sample = rampSample(64, c.mode, 20, c.mode == loopNone ? 0 : 3);
    Mixer mixer;
    ASSERT_TRUE(mixer.useKernel(kernel));
    VoiceSlot& voice = startSteady(mixer, sample, c.step);
    voice.position = c.position;
    voice.direction = c.direction;
    std::vector<float> out = mix(mixer, 3000);
    // The frames hold 0 to 63 and the gain is at most 1, so any value above 64 shows a read from
    // outside the sample's data.
    for (float value : out) ASSERT_TRUE(std::fabs(value) <= 64.0f) << value;
    if (voice.sample) {
      // A voice that is still playing may sit at most at the sample's length, never past it.
      EXPECT_LT(voice.position, sample.length + 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StrayVoiceTest,
                         ::testing::Values(StrayCase{"BackwardBelowTheLoop", loopPingPong, 0, 2, 1.0},
                                           StrayCase{"ForwardPastTheLoop", loopPingPong, 60, 1, 1.0},
                                           StrayCase{"ForwardLoopPastItsEnd", loopForward, 63, 1, 1.0},
                                           StrayCase{"BackwardInAForwardLoop", loopForward, 5, 2, 1.0},
                                           StrayCase{"NoLoopPastTheEnd", loopNone, 1000, 1, 1.0},
                                           StrayCase{"HugeStepInATinyPingPong", loopPingPong, 21, 1, 4000.5},
                                           StrayCase{"HugeStepInATinyForwardLoop", loopForward, 21, 1, 70000.25},
                                           StrayCase{"TinyStep", loopPingPong, 22, 1, 1.0 / 4294967296.0}),
                         fixtures::CaseName());

// The lowest pitch the replay produces is 100 Hz (see updateVoice): at 44100 Hz
// a step of 0 + 9739154 / 2^32 frames.
constexpr std::uint32_t LOWEST_STEP_FRACTION = static_cast<std::uint32_t>((std::uint64_t{100} << 32) / 44100);

// Backward through a 4-frame loop at frame 0. The start position is 3 + 0x30000033 / 2^32, which
// is exactly 51 steps of 0x10000001 / 2^32 each.
TEST(Mixer, BackwardPassWithAnOddStepEndsOnItsLastReadAboveTheLoopStart) {
  // Position exactly 51 steps above frame 0 with an odd step: the reads fall
  // one unit a frame faster than the position, so the 52nd frame of the
  // ideal series would read below frame 0.
  for (std::uint8_t mode : {loopPingPong, loopForward}) {
    XmSample sample = rampSample(64, mode, 0, 4);
    Mixer mixer;
    VoiceSlot& voice = startSteady(mixer, sample);
    voice.stepInteger = 0;
    voice.stepFraction = 0x10000001;
    voice.direction = 2;
    voice.position = 3;
    voice.fraction = 0x30000033;
    std::vector<float> out = mix(mixer, 100);
    // Values from 0 to 3 mean every read came from inside the loop's frames.
    for (float value : out) ASSERT_TRUE(value >= 0.0f && value <= 3.0f) << value;
    EXPECT_EQ(voice.direction, 1);  // turned at the loop start
    EXPECT_LT(voice.position, 4u);
  }
}

struct LongPlayCase {
  const char* name;
  std::uint8_t mode;
  std::uint32_t loopStart;
  std::uint32_t stepInteger, stepFraction;
};

class LongPlayTest : public ::testing::TestWithParam<LongPlayCase> {};

TEST_P(LongPlayTest, NoReadLeavesTheSample) {
  // Ten seconds of eight voices that start at different points of the
  // sample; the sanitizer build checks every read, and a read below frame 0
  // (which wraps to the top of the address range) faults in any build.
  const LongPlayCase& c = GetParam();
  for (MixKernel kernel : availableKernels()) {
    SCOPED_TRACE(kernelName(kernel));
    // The looped modes get a 4-frame loop; the sample itself is 40 frames long.
    const std::uint32_t loopLength = c.mode == loopNone ? 0 : 4;
    XmSample sample = rampSample(40, c.mode, c.loopStart, loopLength);
    Mixer mixer;
    ASSERT_TRUE(mixer.useKernel(kernel));
    for (int k = 0; k < 8; ++k) {
      VoiceSlot& voice = mixer.slot(k);
      voice.sample = &sample;
      voice.targetLeft = voice.targetRight = 200;
      voice.stepInteger = c.stepInteger;
      voice.stepFraction = c.stepFraction;
      voice.position =
          c.mode == loopNone ? static_cast<std::uint32_t>(k) : c.loopStart + static_cast<std::uint32_t>(k) % 4;
      voice.fraction = 0x9E3779B9u * static_cast<std::uint32_t>(k + 1);
      // Odd-numbered voices play backward.
      voice.direction = 1 + k % 2;
      const std::uint64_t step = (std::uint64_t{c.stepInteger} << 32) | c.stepFraction;
      // When four steps fit inside the loop, a backward voice instead starts exactly k / 2 + 1
      // whole steps above the loop start, computed in 32.32 fixed point.
      if (voice.direction == 2 && step * 4 < (std::uint64_t{loopLength} << 32)) {
        // Backward from a whole number of steps above the loop start: the
        // ideal series lands exactly on it, the reads below it.
        const std::uint64_t start = (std::uint64_t{c.loopStart} << 32) + step * static_cast<std::uint64_t>(k / 2 + 1);
        voice.position = static_cast<std::uint32_t>(start >> 32);
        voice.fraction = static_cast<std::uint32_t>(start);
      }
    }
    std::vector<float> buffer(2 * 884);
    // 500 blocks of 884 frames make 442000 frames, about ten seconds at 44100 Hz.
    for (int block = 0; block < 500; ++block) {
      std::fill(buffer.begin(), buffer.end(), 0.0f);
      mixer.mixVoices(buffer.data(), 884);
      for (int k = 0; k < 8; ++k) {
        const VoiceSlot& voice = mixer.slot(k);
        if (!voice.sample) continue;
        ASSERT_LE(voice.position, sample.length) << k << " " << block;
        if (c.mode != loopNone) {
          // A looped voice must stay within its loop after every block, whatever its direction.
          ASSERT_GE(voice.position, c.loopStart) << k << " " << block;
          ASSERT_LT(voice.position, c.loopStart + loopLength) << k << " " << block;
        }
      }
      // Eight voices with frames at most 39 can add up to no more than 8 × 40.
      for (float value : buffer) ASSERT_TRUE(std::fabs(value) <= 8 * 40.0f) << value;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongPlayTest,
    ::testing::Values(LongPlayCase{"PingPongAt0LowestStep", loopPingPong, 0, 0, LOWEST_STEP_FRACTION},
                      LongPlayCase{"PingPongAt0LowestOddStep", loopPingPong, 0, 0, LOWEST_STEP_FRACTION + 1},
                      LongPlayCase{"PingPongAt0OddStep", loopPingPong, 0, 0, 0x10000001},
                      LongPlayCase{"PingPongAt0OddStepAboveOne", loopPingPong, 0, 1, 0x00000001},
                      LongPlayCase{"PingPongAt0EvenStep", loopPingPong, 0, 2, 0x80000000},
                      LongPlayCase{"PingPongAt20LowestStep", loopPingPong, 20, 0, LOWEST_STEP_FRACTION},
                      LongPlayCase{"PingPongAt20LowestOddStep", loopPingPong, 20, 0, LOWEST_STEP_FRACTION + 3},
                      LongPlayCase{"PingPongAt20OddStepAboveOne", loopPingPong, 20, 3, 0x12345679},
                      LongPlayCase{"ForwardAt0LowestStep", loopForward, 0, 0, LOWEST_STEP_FRACTION},
                      LongPlayCase{"ForwardAt0LowestOddStep", loopForward, 0, 0, LOWEST_STEP_FRACTION + 1},
                      LongPlayCase{"ForwardAt0OddStepAboveOne", loopForward, 0, 1, 0x00000001},
                      LongPlayCase{"ForwardAt20LowestOddStep", loopForward, 20, 0, LOWEST_STEP_FRACTION + 3},
                      LongPlayCase{"ForwardAt20EvenStep", loopForward, 20, 2, 0x80000000},
                      LongPlayCase{"NoLoopLowestStep", loopNone, 0, 0, LOWEST_STEP_FRACTION},
                      LongPlayCase{"NoLoopLowestOddStep", loopNone, 0, 0, LOWEST_STEP_FRACTION + 1},
                      LongPlayCase{"NoLoopOddStepAboveOne", loopNone, 0, 1, 0x00000001}),
    fixtures::CaseName());

// The last frames of a sample without loop, whose data is a block of exactly
// its size: every loop's reads, the AVX2 loop's 16-frame windows included,
// stay inside it up to the last frame (the sanitizer build checks each read).
TEST(MixKernels, ReadsStayInsideTheDataUpToTheLastFrame) {
  for (MixKernel kernel : availableKernels()) {
    for (double step : {0.0022675, 0.5, 1.0, 1.7, 2.0}) {
      for (std::uint32_t start : {0u, 20u, 31u, 38u}) {
        SCOPED_TRACE(::testing::Message() << kernelName(kernel) << " step " << step << " from frame " << start);
        XmSample sample = rampSample(40);
        // A capacity equal to the size means the vector's storage ends right at the padding, so
        // any read past it lands outside the allocation.
        ASSERT_EQ(sample.data.capacity(), sample.data.size());
        Mixer mixer;
        ASSERT_TRUE(mixer.useKernel(kernel));
        VoiceSlot& voice = startSteady(mixer, sample, step);
        voice.position = start;
        // 20000 frames suffice even at step 0.0022675: 40 frames take about 17640 output frames
        // from frame 0.
        std::vector<float> out = mix(mixer, 20000);
        EXPECT_EQ(voice.sample, nullptr) << "the sample did not end";
        // The frames hold 0 to 39, so values outside that range show a read from outside the
        // sample.
        for (float value : out) ASSERT_TRUE(value >= 0.0f && value <= 39.0f) << value;
      }
    }
  }
}

struct ConvertCase {
  float in;
  std::int16_t out;
};

TEST(ConvertBlock, RoundsToNearestEvenAndClips) {
  const ConvertCase cases[] = {{0.5f, 0},
                               {1.5f, 2},
                               {-2.5f, -2},
                               {2.5f, 2},
                               {-0.4f, 0},
                               {100.6f, 101},
                               {-100.6f, -101},
                               {32767.4f, 32767},
                               {32767.6f, 32767},
                               {40000.0f, 32767},
                               {-32767.6f, -32768},
                               {-32768.4f, -32768},
                               {-32769.0f, -32768},
                               {-1e9f, -32768},
                               {std::numeric_limits<float>::infinity(), 32767},
                               {-std::numeric_limits<float>::infinity(), -32768},
                               {std::numeric_limits<float>::quiet_NaN(), 0},
                               {-0.5f, 0}};
  // The cases are read in pairs as interleaved left and right values.
  constexpr int VALUES = sizeof cases / sizeof cases[0];
  std::vector<float> in;
  for (const ConvertCase& c : cases) in.push_back(c.in);
  // Each output is prefilled with 12345, so any value that was not written shows up as a mismatch.
  std::vector<std::int16_t> out(VALUES, 12345);
  static_assert(VALUES % 2 == 0, "a whole number of frames");
  // The count is in frames: 18 values make 9 frames.
  Mixer::convertBlock(out.data(), in.data(), VALUES / 2);
  for (int i = 0; i < VALUES; ++i) EXPECT_EQ(out[i], cases[i].out) << cases[i].in;
}

TEST(ConvertBlock, IgnoresEmptyRequests) {
  std::vector<std::int16_t> out(4, 7);
  std::vector<float> in(4, 1000.0f);
  // A zero or negative frame count, or a null output or input pointer, must leave the output
  // untouched.
  Mixer::convertBlock(out.data(), in.data(), 0);
  Mixer::convertBlock(out.data(), in.data(), -3);
  Mixer::convertBlock(nullptr, in.data(), 2);
  Mixer::convertBlock(out.data(), nullptr, 2);
  EXPECT_EQ(out, std::vector<std::int16_t>(4, 7));
}

}  // namespace

namespace {

TEST(MixKernels, EveryAvailableKernelGivesTheSameBits) {
  // Without AVX2 there is only one kernel, so there is nothing to compare.
  if (!Mixer::kernelAvailable(MixKernel::Avx2)) GTEST_SKIP() << "no AVX2 here: only the portable kernel runs";
  // Ramps, steady runs, both loop kinds and directions, steps above and below 1.
  XmSample wave = rampSample(4000, loopPingPong, 700, 2500);
  for (std::uint32_t i = 0; i < 4000; ++i)
    wave.data[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.37) + (i % 7) * 300);
  // The ping-pong loop from 700 to 3199 ends at frame 3200, which repeats the last loop frame.
  wave.data[3200] = wave.data[3199];
  XmSample forward = wave;
  forward.loopMode = loopForward;
  // The forward copy's loop-end frame instead repeats the loop start, frame 700.
  forward.data[3200] = forward.data[700];
  // Short ones too, whose ends (and a loop at frame 0, played backwards)
  // come closer than a window of frames.
  XmSample single = wave;
  single.length = 30;
  single.loopMode = loopNone;
  single.loopStart = 0;
  single.loopLength = 30;
  single.data.resize(30 + SAMPLE_PADDING_FRAMES);
  // The unlooped 30-frame copy is shrunk to its padding, and the padding is zeroed, so its end
  // lies close to the end of the data.
  std::fill(single.data.begin() + 30, single.data.end(), std::int16_t{0});
  XmSample atZero = wave;
  atZero.loopStart = 0;
  atZero.loopLength = 12;
  // A ping-pong loop over frames 0 to 11 makes backward passes come right down to frame 0.
  atZero.data[12] = atZero.data[11];
  for (const XmSample* sample : {&wave, &forward, &single, &atZero}) {
    for (double step : {0.0022675, 0.19, 0.7372, 1.0, 1.5, 1.99999, 2.0, 2.123456789, 7.3}) {
      Mixer kernels[2];
      ASSERT_TRUE(kernels[0].useKernel(MixKernel::Portable));
      ASSERT_TRUE(kernels[1].useKernel(MixKernel::Avx2));
      std::vector<float> outputs[2];
      for (int k = 0; k < 2; ++k) {
        VoiceSlot& voice = startSteady(kernels[k], *sample, step);
        voice.fraction = 0x9E3779B9;
        voice.levelLeft = 0;  // ramps up first
        voice.targetRight = 77;
        for (int call = 0; call < 40; ++call) {
          // Calls 4, 13, 22 and 31 start new left ramps mid-stream.
          if (call % 9 == 4) voice.targetLeft = (voice.targetLeft * 7 + 31) % 256;  // a new ramp now and then
          if (!voice.sample) {  // a sample without loop ended: again from another frame
            voice.sample = sample;
            // The restart frame varies with the call, so the end of the sample is reached again
            // from different positions.
            voice.position = static_cast<std::uint32_t>(call % 20);
          }
          // Call sizes grow by 37 frames each, from 300 to 1743, so call edges fall at many
          // offsets within each kernel's frame windows.
          std::vector<float> part = mix(kernels[k], 300 + 37 * call);
          outputs[k].insert(outputs[k].end(), part.begin(), part.end());
        }
      }
      ASSERT_EQ(outputs[0], outputs[1]) << step;
      EXPECT_EQ(kernels[0].slot(0).position, kernels[1].slot(0).position);
      EXPECT_EQ(kernels[0].slot(0).fraction, kernels[1].slot(0).fraction);
    }
  }
}

}  // namespace
