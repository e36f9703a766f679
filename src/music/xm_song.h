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

// The effect numbers a cell holds (the tracker's letters after 9: A = 10, ...).
// Numbers without a name here play as no effect.
enum class Effect : std::uint8_t {
  Arpeggio = 0,                   // 0xy: note, note + x, note + y semitones on ticks 0, 1, 2, 0, ...
  PortamentoUp = 1,               // 1xx
  PortamentoDown = 2,             // 2xx
  TonePortamento = 3,             // 3xx: slide to the cell's note, which does not start
  Vibrato = 4,                    // 4xy: speed x, depth y
  TonePortamentoVolumeSlide = 5,  // 5xy: 3 going on, and A with xy
  VibratoVolumeSlide = 6,         // 6xy: 4 going on, and A with xy
  Tremolo = 7,                    // 7xy: speed x, depth y
  SetPanning = 8,                 // 8xx
  SampleOffset = 9,               // 9xx: the note starts at frame xx * 256
  VolumeSlide = 10,               // Axy: up x or down y a tick
  PositionJump = 11,              // Bxx: on to order xx
  SetVolume = 12,                 // Cxx
  PatternBreak = 13,              // Dxy: on to row 10 * x + y of the next order
  Extended = 14,                  // Exy: ExtendedEffect x with parameter y
  SetSpeedOrTempo = 15,           // Fxx: below 32 ticks per row, else BPM
  SetGlobalVolume = 16,           // Gxx
  GlobalVolumeSlide = 17,         // Hxy
  KeyOff = 20,                    // Kxx
  SetEnvelopePosition = 21,       // Lxx: the volume envelope's tick
  PanningSlide = 25,              // Pxy: right x or left y a tick
  MultiRetrigger = 27,            // Rxy: volume change x, retrigger every y ticks
  Tremor = 29,                    // Txy: on x + 1 ticks, off y + 1 ticks
  ExtraFinePortamento = 33,       // X1y up, X2y down, by y (a quarter of E1y / E2y)
};

// The high digit of an Exy effect.
enum class ExtendedEffect : std::uint8_t {
  FinePortamentoUp = 0x1,
  FinePortamentoDown = 0x2,
  VibratoControl = 0x4,  // waveform: 0 sine, 1 ramp, 2 and 3 square; 4 and up: no reset on a note
  SetFinetune = 0x5,
  PatternLoop = 0x6,     // E60 marks the row, E6y loops back to it y times
  TremoloControl = 0x7,  // as VibratoControl
  SetPanning = 0x8,      // coarse: y * 16
  Retrigger = 0x9,       // every y ticks
  FineVolumeUp = 0xA,
  FineVolumeDown = 0xB,
  NoteCut = 0xC,       // volume 0 on tick y
  NoteDelay = 0xD,     // the row's note starts on tick y
  PatternDelay = 0xE,  // the row lasts y rows more
};

// The high digit of a volume-column byte; 0x10..0x50 sets the volume 0..64.
enum class VolumeColumn : std::uint8_t {
  SlideDown = 0x6,
  SlideUp = 0x7,
  FineSlideDown = 0x8,
  FineSlideUp = 0x9,
  VibratoSpeed = 0xA,
  Vibrato = 0xB,  // with depth x
  SetPanning = 0xC,
  PanningSlideLeft = 0xD,
  PanningSlideRight = 0xE,
  TonePortamento = 0xF,
};

struct XmCell {
  std::uint8_t note = 0;        // 0 none; 1..96 a note (1 = C-0); 255 key-off
  std::uint8_t instrument = 0;  // 0 none; 1..128 (1-based)
  std::uint8_t volume = 0;      // volume-column byte
  std::uint8_t effect = 0;      // 0..35, see Effect
  std::uint8_t param = 0;

  bool hasEffect(Effect named) const { return effect == static_cast<std::uint8_t>(named); }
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
  std::array<const XmSample*, 16> samples{};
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

// The song as loaded: written by the loader only, then read (never written)
// by any number of replays (music/replay.h), which keep their position,
// tempo and effect settings in records of their own.
struct XmSong {
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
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
