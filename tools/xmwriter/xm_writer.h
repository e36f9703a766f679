// Builds XM 2.00 modules (header version 0x0104) from C++: song header and
// order table, packed patterns, instruments with volume and panning envelopes,
// fadeout and automatic vibrato, 8- and 16-bit delta-encoded samples with loops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xmwriter {

constexpr std::uint8_t KEY_OFF = 97;  // the note value that releases a note

struct Cell {
  std::uint8_t note = 0;        // 0 none, 1..96 (1 = C-0), 97 key-off
  std::uint8_t instrument = 0;  // 0 none, 1..128
  std::uint8_t volume = 0;      // volume-column byte
  std::uint8_t effect = 0;      // 0..35
  std::uint8_t param = 0;
};

struct Pattern {
  int rows = 64;            // 1..256
  std::vector<Cell> cells;  // rows * channels, row-major; missing cells are empty
  // How the cells are stored: packed (the usual form, an empty cell is the
  // single byte 0x80), every cell as 5 plain bytes, or no data at all (packed
  // size 0: an empty pattern).
  enum class Storage { Packed, Plain, Empty } storage = Storage::Packed;

  // Grows `cells` as needed.
  Cell& at(int row, int channel, int channels);
};

enum class Loop : std::uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
  std::string name;
  bool sixteenBit = true;
  // Frame values: -32768..32767 for 16-bit samples, -128..127 for 8-bit ones.
  std::vector<int> frames;
  Loop loop = Loop::None;
  std::uint32_t loopStart = 0;   // frames
  std::uint32_t loopLength = 0;  // frames
  std::uint8_t volume = 64;      // 0..64
  std::int8_t finetune = 0;
  std::uint8_t panning = 128;  // 0..255
  std::int8_t relativeNote = 0;
};

struct EnvelopePoint {
  std::uint16_t tick = 0;
  std::uint16_t value = 0;  // 0..64
};

struct Envelope {
  std::vector<EnvelopePoint> points;  // at most 12
  bool enabled = false;
  bool sustain = false;
  bool loop = false;
  std::uint8_t sustainPoint = 0;
  std::uint8_t loopStart = 0;
  std::uint8_t loopEnd = 0;
};

struct Instrument {
  std::string name;
  std::array<std::uint8_t, 96> sampleMap{};  // sample index per note 0..95
  Envelope volumeEnvelope;
  Envelope panEnvelope;
  std::uint8_t vibratoType = 0;  // 0 sine, 1 square, 2 ramp down, 3 ramp up
  std::uint8_t vibratoSweep = 0;
  std::uint8_t vibratoDepth = 0;
  std::uint8_t vibratoRate = 0;
  std::uint16_t fadeout = 0;  // as stored in the file
  std::vector<Sample> samples;
};

struct Song {
  std::string name;
  std::string trackerName = "te xmwriter";
  int channels = 4;  // 1..32 (more is written as asked, for tests)
  std::uint16_t restartPosition = 0;
  bool linearFrequencies = true;
  std::uint16_t speed = 6;
  std::uint16_t bpm = 125;
  std::vector<std::uint8_t> orders;  // song length = orders.size(), at most 256
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// Byte offsets of header fields in a written file, for tests that patch them.
constexpr std::size_t OFFSET_HEADER_SIZE = 60;
constexpr std::size_t OFFSET_SONG_LENGTH = 64;
constexpr std::size_t OFFSET_RESTART = 66;
constexpr std::size_t OFFSET_CHANNELS = 68;
constexpr std::size_t OFFSET_PATTERN_COUNT = 70;
constexpr std::size_t OFFSET_INSTRUMENT_COUNT = 72;
constexpr std::size_t OFFSET_FLAGS = 74;
constexpr std::size_t OFFSET_SPEED = 76;
constexpr std::size_t OFFSET_BPM = 78;
constexpr std::size_t OFFSET_ORDERS = 80;
constexpr std::size_t OFFSET_FIRST_PATTERN = 336;

// The module's bytes.
std::vector<std::uint8_t> writeXm(const Song& song);
// Writes the module to a file; false when the file cannot be written.
bool saveXm(const Song& song, const std::string& path);

// An instrument with one sample on every note.
Instrument singleSampleInstrument(Sample sample);

}  // namespace xmwriter
