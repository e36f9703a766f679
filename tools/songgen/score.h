// The song's score: instruments as synthesis recipes, short tracker-like parts
// and an arrangement that places parts on lanes of channels, one pattern per order.
// parseScore reads the text form; errors carry the line number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace songgen {

// One envelope point: x in ticks, y 0..64.
struct EnvelopePoint {
  int x = 0;
  int y = 0;
};

struct Envelope {
  std::vector<EnvelopePoint> points;  // 0 (off) or 2..12
  int sustain = -1;                   // point index, -1 none
  int loopStart = -1;                 // point indices, -1 none
  int loopEnd = -1;
};

enum class LoopMode { none, forward, pingPong };

// How one instrument's single sample is synthesised and played.
struct InstrumentRecipe {
  std::string name;
  std::string synth;                         // kick, snare, clap, hat, noise, osc
  std::map<std::string, double> parameters;  // synth parameters by name
  std::string waveform = "saw";              // osc only: saw, square, sine, triangle
  double seconds = 0.5;                      // rendered length (before any loop)
  int rate = 44100;                          // frames per second of the rendered sample
  std::optional<int> pitchNote;              // 0-based note whose pitch the sample holds; none for drums
  int bits = 16;                             // 8 or 16
  LoopMode loop = LoopMode::none;
  double loopSeconds = 0.0;  // loop length at the end of the sample (forward / ping-pong)
  double gain = 1.0;         // peak level after synthesis, 0..1 of full scale
  int volume = 64;           // default volume 0..64
  int pan = 128;             // default panning 0..255
  Envelope volumeEnvelope;
  Envelope panEnvelope;
  int fadeout = 0;  // 0..4095 per tick after key-off
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  int line = 0;  // where the recipe starts in the score
};

// One pattern cell with instruments still named.
struct Cell {
  int note = 0;            // 0 none, 1..96 (1 = C-0), 97 key-off
  std::string instrument;  // empty: none
  int volume = 0;          // raw volume-column byte, 0 none
  int effect = 0;          // 0..35
  int param = 0;           // 0..255
  bool hasEffect = false;
};

// A short multi-channel phrase; repeated to fill a pattern.
struct Part {
  std::string name;
  int rows = 0;  // divides 128
  int channels = 1;
  std::vector<std::vector<Cell>> cells;  // [row][channel]
  int line = 0;
};

// A part placed on a lane, transposed by semitones.
struct Placement {
  std::string part;
  int transpose = 0;
};

struct Lane {
  std::string name;
  int firstChannel = 0;
  int channels = 1;
};

struct Score {
  std::string title;
  std::vector<InstrumentRecipe> instruments;
  std::map<std::string, Part> parts;
  std::vector<Lane> lanes;
  // orders[k]: lane name -> placement
  std::vector<std::map<std::string, Placement>> orders;
};

struct ParseResult {
  Score score;
  std::string error;  // empty on success; "line N: message" otherwise
  bool ok() const { return error.empty(); }
};

ParseResult parseScore(const std::string& text);

// Note text "C-4", "C#4" (0-based octave 0..7) -> 1..96; "===" -> 97; "..." -> 0; -1 when malformed.
int parseNoteName(const std::string& token);

// Effects that would change speed, tempo or song position: F, B, D, E6x, EEx.
bool isTimingEffect(int effect, int param);

constexpr int PATTERN_ROWS = 128;
constexpr int CHANNELS = 32;
constexpr int ORDERS = 28;

}  // namespace songgen
