// The in-memory form of an XM (FastTracker 2 Extended Module) song: header and
// order table, unpacked patterns, instruments with envelopes and automatic
// vibrato, samples as delta-decoded 16-bit frames padded for interpolation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SongFile;

// Sample loop modes.
constexpr std::uint8_t loopNone = 1;
constexpr std::uint8_t loopForward = 2;
constexpr std::uint8_t loopPingPong = 4;

// Frames of zero padding after each sample's data, so interpolation may read
// one frame past the loop end (which the loader fills) without a bound test.
constexpr std::uint32_t SAMPLE_PADDING_FRAMES = 8;

struct XmCell {
  std::uint8_t note = 0;        // 0 none; 1..96 a note (1 = C-0); 255 key-off
  std::uint8_t instrument = 0;  // 0 none; 1..128 (1-based)
  std::uint8_t volume = 0;      // volume-column byte
  std::uint8_t effect = 0;      // 0..35
  std::uint8_t param = 0;
};

struct XmPattern {
  int rows = 0;
  // Row-major, row r channel c at r * channelCount + c. May hold fewer than
  // rows * channelCount cells (an empty or truncated pattern): the missing
  // cells are empty. Use XmSong::cellAt rather than indexing.
  std::vector<XmCell> cells;
};

struct EnvelopePoint {
  std::uint16_t x = 0;  // tick
  std::uint16_t y = 0;  // value 0..64
};

struct XmSample {
  // length + SAMPLE_PADDING_FRAMES frames; empty when length is 0.
  std::vector<std::int16_t> data;
  std::uint32_t length = 0;      // frames
  std::uint32_t loopStart = 0;   // frames
  std::uint32_t loopLength = 0;  // frames; equals length (and loopStart 0) without loop
  std::uint8_t volume = 0;       // 0..64
  std::int8_t finetune = 0;      // -128..127
  int panning = 0;               // 0..255
  std::uint8_t bits = 16;        // 8 or 16 while loading, 16 once loaded
  std::uint8_t loopMode = loopNone;
  std::int8_t relativeNote = 0;  // semitones added to the note

  std::uint32_t loopEnd() const { return loopStart + loopLength; }
};

struct XmInstrument {
  int sampleCount = 0;  // 0..16
  // Slots at and after sampleCount point at emptySample.
  std::array<XmSample*, 16> samples{};
  std::array<std::uint8_t, 96> sampleMap{};  // sample slot per note 0..95
  std::array<EnvelopePoint, 12> volumeEnvelope{};
  std::array<EnvelopePoint, 12> panEnvelope{};
  std::uint8_t volumePointCount = 0, panPointCount = 0;  // 0..12
  std::uint8_t volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
  std::uint8_t panSustain = 0, panLoopStart = 0, panLoopEnd = 0;
  std::uint8_t volumeType = 0, panType = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
  std::uint8_t autoVibratoType = 0;          // 0 sine, 1 square, 2 and 3 saws
  std::uint8_t autoVibratoSweep = 0, autoVibratoDepth = 0, autoVibratoRate = 0;
  std::uint16_t fadeout = 0;  // the file's fadeout times 2

  std::vector<std::unique_ptr<XmSample>> ownedSamples;  // the first sampleCount slots
};

// Shared all-empty records: an instrument without samples or envelopes and a
// sample without data. The replay falls back to them for numbers out of range.
// Nothing ever writes to them.
extern XmInstrument emptyInstrument;
extern XmSample emptySample;

// The song and its replay position and tempo. The position fields are written
// by the one player that plays the song; a song is played by one player at a time.
struct XmSong {
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
  int samplesToNextTick = 0;  // output frames left until the next tick
  int samplesPerTick = 0;     // output frames per tick
  std::int16_t songLength = 0;       // orders played, 1..256
  std::int16_t restartPosition = 0;  // order after the last one, below songLength
  std::int16_t channelCount = 0;     // 0..32
  int patternsReferenced = 0;
  int patternCount = 0;
  std::int16_t instrumentCount = 0;  // 0..128
  std::uint16_t flags = 0;           // bit 0: linear frequency table
  std::int16_t defaultSpeed = 0;
  std::int16_t defaultBpm = 0;
  std::array<std::uint8_t, 256> orderTable{};
  std::uint8_t defaultGlobalVolume = 64;
  int globalVolume = 0;  // 0..64
  std::uint8_t globalVolumeSlideMemory = 0;
  int tick = 0;
  int speed = 0;
  int bpm = 0;
  int row = 0;
  int order = 0;
  int patternDelayTicks = 0;
  int nextRow = -1;
  int nextOrder = -1;

  bool linearFrequencies() const { return (flags & 1) != 0; }
  // The pattern that order `orderIndex` plays.
  const XmPattern& patternAt(int orderIndex) const;
  // The cell of `channel` in `row` of `pattern`; an empty cell for rows and
  // channels the pattern does not hold.
  const XmCell& cellAt(const XmPattern& pattern, int row, int channel) const;
};

// Reads a whole module from `file` into `song`. False with a message in
// `error` when the file cannot be played or memory runs out (see
// xm_loader.cpp for what is rejected and what is repaired).
bool parseXm(XmSong& song, SongFile* file, std::string* error = nullptr);
// Opens `name` through the registered file callbacks and parses it.
std::unique_ptr<XmSong> loadSong(const char* name, std::string* error = nullptr);
// Parses a module held in memory.
std::unique_ptr<XmSong> loadSong(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// Releasing a song is its destructor; the owner stops playback first.

// The most memory, in bytes, that loading a file of `fileSize` bytes ever has
// allocated at once: 5 bytes per byte of the file plus the fixed structures of
// the largest song an XM header can declare (about 2.4 MB).
std::uint64_t loadMemoryBound(std::uint64_t fileSize);
