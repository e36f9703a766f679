/*
 * Tests of the XM loader. Each test builds a module with the fixtures' XM writer, sometimes
 * overwrites bytes at the writer's offsets, loads the bytes and checks the resulting song's header
 * values, pattern cells, sample frames, loops and instrument fields. Parameterised suites pair a
 * written sample or a byte-level damage with the expected loaded values or error text. The
 * LoaderMemory tests first reset the allocation counter's peak and then compare the bytes
 * allocated during one load with loadMemoryBound of the file size. Damaged files that still load
 * are also rendered, so repaired values must be playable.
 */
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "fixtures.h"

namespace {

using fixtures::basicSong;
using fixtures::load;
using fixtures::loadBytes;

// Writes the low 16 bits of value little-endian at `at` and `at + 1`, with no bounds check. For
// example 4000 = 0x0FA0 is stored as A0 0F, so callers must pass offsets that lie inside the
// written file.
void patch16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST(Loader, ReadsHeaderOrdersAndFlags) {
  // Five channels and non-default speed, tempo and frequency mode, so each header field is read
  // from the file rather than taken from a default.
  xmwriter::Song written = basicSong(fixtures::constantSample(10), 5);
  written.orders = {0, 0, 0};
  written.restartPosition = 2;
  written.speed = 4;
  written.bpm = 150;
  written.linearFrequencies = false;
  std::unique_ptr<XmSong> song = load(written);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->songLength, 3);
  EXPECT_EQ(song->restartPosition, 2);
  EXPECT_EQ(song->channelCount, 5);
  EXPECT_EQ(song->defaultSpeed, 4);
  EXPECT_EQ(song->defaultBpm, 150);
  EXPECT_FALSE(song->linearFrequencies());
  // Nothing sets a global volume on the written song, so 64 is what the loader reads or fills in
  // for this writer's output.
  EXPECT_EQ(song->defaultGlobalVolume, 64);
  EXPECT_EQ(song->instrumentCount, 1);
}

// Only pattern 0 is stored, but order 1 names pattern 3. patternsReferenced is therefore 4 (the
// highest referenced index plus one), and patterns 1 to 3 exist as empty 64-row patterns.
TEST(Loader, OrdersPastTheStoredPatternsGetEmpty64RowPatterns) {
  xmwriter::Song written = basicSong();
  written.patterns[0].rows = 32;
  written.orders = {0, 3};
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(written);
  // The song length is 2, so this third order byte lies past it. If its 9 were counted, the
  // pattern count would become 10.
  bytes[xmwriter::OFFSET_ORDERS + 2] = 9;  // beyond the song length: does not count
  std::unique_ptr<XmSong> song = loadBytes(bytes);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->patternsReferenced, 4);
  EXPECT_EQ(song->patternCount, 4);
  EXPECT_EQ(song->patterns[0].rows, 32);
  for (int p = 1; p < 4; ++p) {
    EXPECT_EQ(song->patterns[p].rows, 64);
    EXPECT_EQ(song->cellAt(song->patterns[p], 10, 0).note, 0);
  }
}

// Three patterns hold the same cells stored packed, plain and empty, so both decoders must agree
// and the empty one must still be sized by its row count.
TEST(Loader, DecodesPackedPlainAndEmptyPatterns) {
  xmwriter::Song written = basicSong(fixtures::constantSample(10), 2);
  written.orders = {0, 1, 2};
  written.patterns.resize(3);
  for (int p = 0; p < 3; ++p) {
    written.patterns[p].rows = 4;
    // Fields in order: note, instrument, volume, effect, param, matching the expectations checked
    // below.
    fixtures::cell(written, p, 1, 1) = {13, 1, 0x30, 0xC, 0x20};
    fixtures::cell(written, p, 2, 0) = {0, 0, 0, 0xF, 0x03};  // starts with a zero byte when plain
    // Instrument 200 is above the 128 instruments an XM can hold, so it loads as 0.
    fixtures::cell(written, p, 3, 1) = {xmwriter::KEY_OFF, 200, 0, 0, 0};
  }
  written.patterns[1].storage = xmwriter::Pattern::Storage::Plain;
  written.patterns[2].storage = xmwriter::Pattern::Storage::Empty;
  std::unique_ptr<XmSong> song = load(written);
  ASSERT_NE(song, nullptr);
  // Only patterns 0 (packed) and 1 (plain) hold cells. Pattern 2 is checked after this loop.
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const XmPattern& pattern = song->patterns[p];
    const XmCell& full = song->cellAt(pattern, 1, 1);
    EXPECT_EQ(full.note, 13);
    EXPECT_EQ(full.instrument, 1);
    EXPECT_EQ(full.volume, 0x30);
    EXPECT_EQ(full.effect, 0xC);
    EXPECT_EQ(full.param, 0x20);
    EXPECT_EQ(song->cellAt(pattern, 2, 0).effect, 0xF);
    EXPECT_EQ(song->cellAt(pattern, 2, 0).param, 3);
    EXPECT_EQ(song->cellAt(pattern, 3, 1).note, 255);      // key-off
    EXPECT_EQ(song->cellAt(pattern, 3, 1).instrument, 0);  // above 128
    // Row 0 channel 0 was never set, so in the packed pattern it is a bare 0x80 byte that must
    // decode to an empty cell.
    EXPECT_EQ(song->cellAt(pattern, 0, 0).note, 0);        // the 0x80 cell
  }
  // Packed size 0: empty, and only the 9 header bytes were consumed (the
  // instrument after it still loads).
  EXPECT_EQ(song->cellAt(song->patterns[2], 1, 1).note, 0);
  // An empty pattern keeps its header's row count even though no cell data was stored.
  EXPECT_EQ(song->patterns[2].rows, 4);
  EXPECT_EQ(song->instruments[0].samples[0]->length, 10u);
}

// The first six fields describe the sample as written. mode and the last three fields are what the
// loader must produce, in frames.
struct SampleCase {
  const char* name;
  bool sixteenBit;
  int frames;
  xmwriter::Loop loop;
  std::uint32_t loopStart, loopLength;  // frames, as written
  std::uint8_t mode;                    // as loaded
  std::uint32_t length, start, loopFrames;
};

class SampleLoadTest : public ::testing::TestWithParam<SampleCase> {};

// Checks that the loader turns the written lengths and loop points into frames and repairs loops
// that cannot play.
TEST_P(SampleLoadTest, LengthsAndLoopsInFrames) {
  const SampleCase& c = GetParam();
  xmwriter::Sample sample = fixtures::rampSample(c.frames);
  sample.sixteenBit = c.sixteenBit;
  // Ramp values are taken modulo 100 so every 8-bit frame fits in a signed byte.
  if (!c.sixteenBit)
    for (int& v : sample.frames) v = v % 100;
  sample.loop = c.loop;
  sample.loopStart = c.loopStart;
  sample.loopLength = c.loopLength;
  std::unique_ptr<XmSong> song = load(basicSong(sample));
  ASSERT_NE(song, nullptr);
  const XmSample& loaded = *song->instruments[0].samples[0];
  EXPECT_EQ(loaded.loopMode, c.mode);
  EXPECT_EQ(loaded.length, c.length);
  EXPECT_EQ(loaded.loopStart, c.start);
  EXPECT_EQ(loaded.loopLength, c.loopFrames);
  // 8-bit samples are widened on load, so every loaded sample reports 16 bits.
  EXPECT_EQ(loaded.bits, 16);
  EXPECT_EQ(loaded.data.empty(), c.length == 0);
}

// NoLoop16 drops the loop, and its loopLength becomes the full length 5. ZeroLoopLength loses its
// loop and also plays all 8 frames. LoopPastTheEnd keeps start 6 but clips the length to 8 - 6 =
// 2. LoopStartPastTheEnd, with start 20 at or beyond 8 frames, has no loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleLoadTest,
    ::testing::Values(
        // 10 bytes, loop start 4 bytes, loop length 6 bytes: halved to frames.
        SampleCase{"Forward16", true, 5, xmwriter::Loop::Forward, 2, 3, loopForward, 5, 2, 3},
        SampleCase{"NoLoop16", true, 5, xmwriter::Loop::None, 2, 3, loopNone, 5, 0, 5},
        SampleCase{"PingPong8", false, 20, xmwriter::Loop::PingPong, 4, 10, loopPingPong, 20, 4, 10},
        SampleCase{"ZeroLoopLength", true, 8, xmwriter::Loop::Forward, 3, 0, loopNone, 8, 0, 8},
        SampleCase{"Empty", true, 0, xmwriter::Loop::None, 0, 0, loopNone, 0, 0, 0},
        SampleCase{"LoopPastTheEnd", true, 8, xmwriter::Loop::Forward, 6, 10, loopForward, 8, 6, 2},
        SampleCase{"LoopStartPastTheEnd", true, 8, xmwriter::Loop::Forward, 20, 4, loopNone, 8, 0, 8}),
    fixtures::CaseName());

// The frames include both 16-bit extremes, so the stored deltas overflow and only a decoder that
// wraps at 16 bits restores them exactly. Each loop mode fixes a different padding frame after
// position 5.
TEST(Loader, DeltaDecodesAndPadsForInterpolation) {
  struct Case {
    xmwriter::Loop loop;
    std::int16_t padding;
  };
  for (Case c :
       {Case{xmwriter::Loop::None, 0}, Case{xmwriter::Loop::Forward, 2000}, Case{xmwriter::Loop::PingPong, 4000}}) {
    xmwriter::Sample sample;
    // With loop start 3 and length 3, the loop covers frames 3 to 5 (2000, 3000, 4000).
    sample.frames = {-32768, 32767, 1000, 2000, 3000, 4000, -5};  // deltas wrap at 16 bits
    sample.loop = c.loop;
    sample.loopStart = 3;
    sample.loopLength = 3;
    xmwriter::Sample eightBit;
    eightBit.sixteenBit = false;
    // Widening multiplies by 256: -128 gives -32768, 127 gives 32512 and -1 gives -256, as listed
    // below.
    eightBit.frames = {-128, 127, 0, -1};
    xmwriter::Song written = basicSong(sample);
    written.instruments[0].samples.push_back(eightBit);
    std::unique_ptr<XmSong> song = load(written);
    ASSERT_NE(song, nullptr);
    const XmSample& loaded = *song->instruments[0].samples[0];
    std::vector<std::int16_t> expected = {-32768, 32767, 1000, 2000, 3000, 4000};
    EXPECT_EQ(std::vector<std::int16_t>(loaded.data.begin(), loaded.data.begin() + 6), expected);
    // Without a loop the -5 stays as the last frame and a zero follows it, so interpolation past
    // the end reads silence.
    if (c.loop == xmwriter::Loop::None) {
      EXPECT_EQ(loaded.data[6], -5);
      EXPECT_EQ(loaded.data[7], 0);  // zero after the last frame
    } else {
      // With a loop, position 6 holds the next frame in playing order instead of -5. For a forward
      // loop that is the loop start's 2000, and for ping-pong it is the loop end's 4000, because
      // the direction turns there.
      EXPECT_EQ(loaded.data[6], c.padding);  // the frame that follows the loop end in playing order
    }
    // Every sample carries SAMPLE_PADDING_FRAMES extra frames after its 7 decoded ones.
    EXPECT_EQ(loaded.data.size(), 7u + SAMPLE_PADDING_FRAMES);
    const XmSample& eight = *song->instruments[0].samples[1];
    std::vector<std::int16_t> widened = {-32768, 32512, 0, -256};
    EXPECT_EQ(std::vector<std::int16_t>(eight.data.begin(), eight.data.begin() + 4), widened);
  }
}

// Covers instrument fields, sample-map lookup, the shared emptySample in unused slots, and reading
// an instrument that comes after one with no samples.
TEST(Loader, InstrumentsEnvelopesAndSampleSlots) {
  xmwriter::Song written = basicSong(fixtures::constantSample(4));
  xmwriter::Instrument& instrument = written.instruments[0];
  instrument.samples.push_back(fixtures::constantSample(6));
  // Note 40 maps to sample slot 1, the 6-frame sample.
  instrument.sampleMap[40] = 1;
  instrument.fadeout = 300;
  instrument.vibratoType = 2;
  instrument.vibratoDepth = 9;
  instrument.volumeEnvelope = {{{0, 64}, {10, 0}}, true, true, false, 1, 0, 0};
  instrument.panEnvelope = {{{0, 32}}, true, false, false, 0, 0, 0};  // one point: off
  xmwriter::Instrument none;                                          // no samples at all
  written.instruments.push_back(none);
  written.instruments.push_back(xmwriter::singleSampleInstrument(fixtures::constantSample(3)));
  std::unique_ptr<XmSong> song = load(written);
  ASSERT_NE(song, nullptr);
  ASSERT_EQ(song->instrumentCount, 3);
  const XmInstrument& first = song->instruments[0];
  EXPECT_EQ(first.sampleCount, 2);
  EXPECT_EQ(first.sampleMap[40], 1);
  EXPECT_EQ(first.samples[1]->length, 6u);
  // Slot 2 is past sampleCount 2, so it points at the shared emptySample rather than at null.
  EXPECT_EQ(first.samples[2], &emptySample);
  // The stored fadeout of 300 is doubled on load.
  EXPECT_EQ(first.fadeout, 600);
  EXPECT_EQ(first.autoVibratoType, 2);
  EXPECT_EQ(first.autoVibratoDepth, 9);
  // The volume envelope is on with sustain and without a loop, and loads as type 3. The
  // single-point pan envelope loads as type 0, switched off.
  EXPECT_EQ(first.volumeType, 3);
  EXPECT_EQ(first.volumeEnvelope[1].x, 10);
  EXPECT_EQ(first.panType, 0);
  EXPECT_EQ(song->instruments[1].sampleCount, 0);
  EXPECT_EQ(song->instruments[1].samples[0], &emptySample);
  EXPECT_EQ(song->instruments[2].samples[0]->length, 3u);  // read after an instrument without samples
}

// Envelope settings that cannot play are dropped one by one, and whatever can still play is kept.
TEST(Loader, UnplayableEnvelopeSettingsAreSwitchedOffTheRestKept) {
  xmwriter::Song written = basicSong();
  xmwriter::Instrument& instrument = written.instruments[0];
  // Sustain index 7 and loop end 9 point past the three points, so only the 'on' flag survives, as
  // type 1.
  instrument.volumeEnvelope = {{{0, 64}, {4, 200}, {8, 0}}, true, true, true, 7, 1, 9};  // indices past the count
  // The loop starts at point 1 and ends at point 0. The loop is kept anyway, which gives type 5.
  instrument.panEnvelope = {{{0, 0}, {4, 200}}, true, false, true, 0, 1, 0};             // loop start after its end
  std::unique_ptr<XmSong> song = load(written);
  ASSERT_NE(song, nullptr);
  const XmInstrument& loaded = song->instruments[0];
  EXPECT_EQ(loaded.volumeType, 1);
  EXPECT_EQ(loaded.volumeEnvelope[1].y, 64);  // volume values above 64 are 64
  EXPECT_EQ(loaded.panType, 5);               // the loop stays: the replay jumps forward to its start
  EXPECT_EQ(loaded.panEnvelope[1].y, 200);    // panning values are kept
}

// damage edits the written bytes in place. message is a substring the error must contain, or null
// when the file must still load.
struct CorruptCase {
  const char* name;
  void (*damage)(std::vector<std::uint8_t>&);
  const char* message;  // part of the error, or null when the file must load
};

class CorruptInputTest : public ::testing::TestWithParam<CorruptCase> {};

// Each damaged file must either be refused with its named error or load into a song that renders.
TEST_P(CorruptInputTest, RejectsOnlyWhatCannotBePlayed) {
  const CorruptCase& c = GetParam();
  xmwriter::Song written = basicSong(fixtures::constantSample(100));
  // Note 49 with instrument 1 on row 0 makes rendering actually play sample data, so loop and
  // length repairs are exercised.
  fixtures::cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(written);
  c.damage(bytes);
  std::string error;
  std::unique_ptr<XmSong> song = loadBytes(bytes, &error);
  if (c.message) {
    EXPECT_EQ(song, nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  } else {
    ASSERT_NE(song, nullptr) << error;
    // Whatever was repaired plays without leaving its buffers.
    BlockRenderer renderer(*song);
    // Interleaved stereo: two int16 values per frame for 4000 frames.
    std::vector<std::int16_t> pcm(2 * 4000);
    renderer.renderBlock(pcm.data(), 4000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptInputTest,
    ::testing::Values(
        CorruptCase{"Empty", [](auto& b) { b.clear(); }, "Extended Module"},
        CorruptCase{"ShortSignature", [](auto& b) { b.resize(10); }, "Extended Module"},
        CorruptCase{"WrongSignature", [](auto& b) { b[3] = 'X'; }, "Extended Module"},
        CorruptCase{"ThirtyThreeChannels", [](auto& b) { patch16(b, xmwriter::OFFSET_CHANNELS, 33); }, "33 channels"},
        CorruptCase{"SeventeenSamples",
                    [](auto& b) {
                      // The first pattern's packed data size is stored at bytes 7 and 8 of its
                      // 9-byte header. The instrument header starts right after that data, and
                      // offset 27 within it holds the sample count, set here to 17.
                      std::size_t packed =
                          b[xmwriter::OFFSET_FIRST_PATTERN + 7] | (b[xmwriter::OFFSET_FIRST_PATTERN + 8] << 8);
                      patch16(b, xmwriter::OFFSET_FIRST_PATTERN + 9 + packed + 27, 17);
                    },
                    "17 samples"},
        CorruptCase{"TruncatedAfterHeader", [](auto& b) { b.resize(200); }, nullptr},
        CorruptCase{"TruncatedSampleData", [](auto& b) { b.resize(b.size() - 150); }, nullptr},
        CorruptCase{"SongLengthZero", [](auto& b) { patch16(b, xmwriter::OFFSET_SONG_LENGTH, 0); }, nullptr},
        CorruptCase{"SongLengthHuge", [](auto& b) { patch16(b, xmwriter::OFFSET_SONG_LENGTH, 4000); }, nullptr},
        CorruptCase{"RestartPastTheEnd", [](auto& b) { patch16(b, xmwriter::OFFSET_RESTART, 9); }, nullptr},
        CorruptCase{"ZeroChannels", [](auto& b) { patch16(b, xmwriter::OFFSET_CHANNELS, 0); }, nullptr},
        CorruptCase{"ZeroRows", [](auto& b) { patch16(b, xmwriter::OFFSET_FIRST_PATTERN + 5, 0); }, nullptr},
        CorruptCase{"HugeRowCount", [](auto& b) { patch16(b, xmwriter::OFFSET_FIRST_PATTERN + 5, 65535); }, nullptr},
        CorruptCase{"ManyInstruments", [](auto& b) { patch16(b, xmwriter::OFFSET_INSTRUMENT_COUNT, 60000); }, nullptr},
        CorruptCase{"TempoZero", [](auto& b) { patch16(b, xmwriter::OFFSET_BPM, 0); }, nullptr},
        CorruptCase{"HeaderSizeHuge", [](auto& b) { b[xmwriter::OFFSET_HEADER_SIZE + 3] = 0x7F; }, nullptr}),
    fixtures::CaseName());

// Song length 0 is raised to 1, and restart 5, which is past that length, falls back to 0. Then
// length 300 is cut to 256 and instrument count 500 to 128.
TEST(Loader, RepairsHeaderValuesOutOfRange) {
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(basicSong());
  patch16(bytes, xmwriter::OFFSET_SONG_LENGTH, 0);
  patch16(bytes, xmwriter::OFFSET_RESTART, 5);
  std::unique_ptr<XmSong> song = loadBytes(bytes);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->songLength, 1);
  EXPECT_EQ(song->restartPosition, 0);
  patch16(bytes, xmwriter::OFFSET_SONG_LENGTH, 300);
  patch16(bytes, xmwriter::OFFSET_INSTRUMENT_COUNT, 500);
  song = loadBytes(bytes);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->songLength, 256);
  EXPECT_EQ(song->instrumentCount, 128);
}

// Note 97 becomes key-off 255, notes 98 to 254 become no note, and 255 itself stays 255.
TEST(Loader, CellNotesBetweenKeyOffAnd255AreNoNotes) {
  struct Case {
    std::uint8_t inFile, loaded;
  };
  // Note bytes from 128 up can only be stored packed: plainly they would be a packing byte.
  const Case cases[] = {{1, 1}, {96, 96}, {97, 255}, {98, 0}, {127, 0}, {200, 0}, {254, 0}, {255, 255}};
  for (auto storage : {xmwriter::Pattern::Storage::Plain, xmwriter::Pattern::Storage::Packed}) {
    // Plain storage writes only the first five cases, up to note 127. The packed pattern writes
    // all eight.
    const int count = storage == xmwriter::Pattern::Storage::Plain ? 5 : 8;
    xmwriter::Song written = basicSong();
    written.patterns[0].storage = storage;
    for (int i = 0; i < count; ++i) fixtures::cell(written, 0, i, 0) = {cases[i].inFile, 1, 0, 0, 0};
    std::unique_ptr<XmSong> song = load(written);
    ASSERT_NE(song, nullptr);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(song->cellAt(song->patterns[0], i, 0).note, cases[i].loaded) << int(cases[i].inFile);
      EXPECT_EQ(song->cellAt(song->patterns[0], i, 0).instrument, 1);
    }
  }
}

// A module whose second instrument's header size sends the loader back to the
// first instrument's sample header: every later instrument reads (and once
// allocated) the same sample data again. `frames` 8-bit frames of data.
std::vector<std::uint8_t> instrumentsReadingBackwards(int frames) {
  // The byte pattern (i * 7) % 200 - 100 keeps every frame within a signed byte.
  xmwriter::Sample big;
  big.sixteenBit = false;
  for (int i = 0; i < frames; ++i) big.frames.push_back((i * 7) % 200 - 100);
  xmwriter::Song written = basicSong(big);
  written.instruments.push_back(xmwriter::singleSampleInstrument(fixtures::constantSample(1)));
  fixtures::cell(written, 0, 0, 0) = {49, 1, 0, 0, 0};
  // Instrument 100 does not exist in the written song, but it does once the instrument count is
  // patched to 128.
  fixtures::cell(written, 0, 4, 0) = {49, 100, 0, 0, 0};
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(written);
  // Same pattern-size read as in SeventeenSamples. first is where instrument 1's header begins.
  const std::size_t packed =
      bytes[xmwriter::OFFSET_FIRST_PATTERN + 7] | (bytes[xmwriter::OFFSET_FIRST_PATTERN + 8] << 8);
  const std::size_t first = xmwriter::OFFSET_FIRST_PATTERN + 9 + packed;
  // The second instrument starts after the first one's 263-byte header, its 40-byte sample header
  // and `frames` bytes of 8-bit data.
  const std::size_t second = first + 263 + 40 + static_cast<std::size_t>(frames);
  // back equals -(40 + frames) modulo 2^32. Written as the second instrument's header size, it
  // makes the next read start at first + 263, which is the first instrument's sample header.
  const auto back = static_cast<std::uint32_t>(first + 263 - second);  // wraps: a step backwards
  for (int i = 0; i < 4; ++i) bytes[second + i] = static_cast<std::uint8_t>(back >> (8 * i));
  // With 128 instruments declared, the 126 after the second keep rereading the same region.
  patch16(bytes, xmwriter::OFFSET_INSTRUMENT_COUNT, 128);
  return bytes;
}

TEST(LoaderMemory, InstrumentsSentBackwardsLoadWithinTheBound) {
  // 1 << 20 = 1,048,576 8-bit frames. Widened to 16 bits, one copy of them takes 2 MiB.
  const int frames = 1 << 20;
  std::vector<std::uint8_t> bytes = instrumentsReadingBackwards(frames);
  allocationCounter::resetPeak();
  const std::int64_t before = allocationCounter::liveBytes();
  std::string error;
  std::unique_ptr<XmSong> song = loadBytes(bytes, &error);
  const std::int64_t peak = allocationCounter::peakBytes() - before;
  ASSERT_NE(song, nullptr) << error;
  RecordProperty("file_bytes", static_cast<int>(bytes.size()));
  RecordProperty("peak_bytes", static_cast<int>(peak));
  EXPECT_LE(static_cast<std::uint64_t>(peak), loadMemoryBound(bytes.size()));
  // Without the bound all 128 instruments hold the 2 MiB of frames.
  EXPECT_LT(peak, 4 * frames);
  // What the file really holds plays: the first instrument in full, the one
  // sent backwards gets the few bytes no sample took, the rest nothing.
  ASSERT_EQ(song->instrumentCount, 128);
  EXPECT_EQ(song->instruments[0].samples[0]->length, static_cast<std::uint32_t>(frames));
  std::uint64_t later = 0;
  for (int i = 1; i < 128; ++i)
    for (int k = 0; k < song->instruments[i].sampleCount; ++k) later += song->instruments[i].samples[k]->length;
  // All samples after the first together stay below the file bytes not taken by the first sample's
  // frames.
  EXPECT_LT(later, bytes.size() - static_cast<std::size_t>(frames));
  BlockRenderer renderer(*song);
  // Renders 44100 interleaved stereo frames across the song's notes, including the one that uses
  // instrument 100.
  std::vector<std::int16_t> pcm(2 * 44100);
  renderer.renderBlock(pcm.data(), 44100);
}

// Pattern headers that each declare 65535 rows of 32 channels (two million
// cells) with one byte of data: the cells the loader makes room for follow the
// bytes it can read, not the rows the header claims.
TEST(LoaderMemory, PatternHeadersClaimingHugePatternsLoadWithinTheBound) {
  // Eight such patterns with nothing after them, so claimed rows far exceed the bytes present.
  constexpr int PATTERNS = 8;
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(basicSong(fixtures::constantSample(1), 32));
  // Cuts the file at the first pattern. It then declares 8 patterns and no instruments.
  bytes.resize(xmwriter::OFFSET_FIRST_PATTERN);
  patch16(bytes, xmwriter::OFFSET_PATTERN_COUNT, PATTERNS);
  patch16(bytes, xmwriter::OFFSET_INSTRUMENT_COUNT, 0);
  for (int p = 0; p < PATTERNS; ++p) {
    // Header length 9, packing type 0, rows 0xFFFF, packed size 1.
    const std::uint8_t header[9] = {9, 0, 0, 0, 0, 0xFF, 0xFF, 1, 0};  // 65535 rows, 1 byte of data
    bytes.insert(bytes.end(), header, header + 9);
    bytes.push_back(0x80);  // one empty packed cell
  }
  allocationCounter::resetPeak();
  const std::int64_t before = allocationCounter::liveBytes();
  std::string error;
  std::unique_ptr<XmSong> song = loadBytes(bytes, &error);
  const std::int64_t peak = allocationCounter::peakBytes() - before;
  ASSERT_NE(song, nullptr) << error;
  RecordProperty("peak_bytes", static_cast<int>(peak));
  EXPECT_LE(static_cast<std::uint64_t>(peak), loadMemoryBound(bytes.size()));
  // Room for the claimed cells would be 8 * 10 MB.
  EXPECT_LT(peak, 8 << 20);
  ASSERT_EQ(song->patternCount, PATTERNS);
  for (int p = 0; p < PATTERNS; ++p) {
    EXPECT_EQ(song->patterns[p].rows, 65535);
    // Only the one decoded cell is stored. cellAt still answers for row 60000, channel 31 as an
    // empty cell.
    EXPECT_EQ(song->patterns[p].cells.size(), 1u) << p;
    EXPECT_EQ(song->cellAt(song->patterns[p], 60000, 31).note, 0);
  }
}

TEST(LoaderMemory, WellFormedModulesNeedLittleMoreThanTheirFrames) {
  // 16-bit and 8-bit samples, several patterns: the bound holds with room to spare.
  xmwriter::Song written = basicSong(fixtures::rampSample(200000), 4);
  xmwriter::Sample eight;
  eight.sixteenBit = false;
  eight.frames.assign(300000, 5);
  written.instruments.push_back(xmwriter::singleSampleInstrument(eight));
  written.patterns.resize(3);
  written.orders = {0, 1, 2};
  for (int p = 0; p < 3; ++p)
    for (int row = 0; row < 64; ++row) fixtures::cell(written, p, row, row % 4) = {49, 1, 0x40, 4, 0x23};
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(written);
  allocationCounter::resetPeak();
  const std::int64_t before = allocationCounter::liveBytes();
  std::unique_ptr<XmSong> song = loadBytes(bytes);
  const std::int64_t peak = allocationCounter::peakBytes() - before;
  ASSERT_NE(song, nullptr);
  // The peak must stay within the bound computed from the file size.
  EXPECT_LE(static_cast<std::uint64_t>(peak), loadMemoryBound(bytes.size()));
  EXPECT_EQ(song->instruments[1].samples[0]->length, 300000u);
}

TEST(Loader, SampleDataTheFileDoesNotHoldIsCutOff) {
  std::vector<std::uint8_t> bytes = xmwriter::writeXm(basicSong(fixtures::constantSample(100)));
  // 50 bytes are missing, which at 2 bytes per frame is 25 frames.
  bytes.resize(bytes.size() - 50);  // 25 frames of 16-bit data missing
  std::unique_ptr<XmSong> song = loadBytes(bytes);
  ASSERT_NE(song, nullptr);
  const XmSample& sample = *song->instruments[0].samples[0];
  EXPECT_EQ(sample.length, 75u);
  // With no loop, loopLength equals the clipped length, as in the NoLoop16 case.
  EXPECT_EQ(sample.loopLength, 75u);
  // Padding is appended after the 75 frames that were actually read.
  EXPECT_EQ(sample.data.size(), 75u + SAMPLE_PADDING_FRAMES);
}

}  // namespace
