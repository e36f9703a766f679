// The XM replay: turns the song's patterns into voice parameters one tick at a
// time (row starts, effects, envelopes, fadeout, automatic vibrato) and hands
// them to the mixer's voice slots. One XmReplay plays one XmSong at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "music/mixer.h"
#include "music/xm_song.h"

struct EnvelopeState {
  int tick = 0;           // envelope time in ticks
  int point = 0;          // index of the point that ends the current segment
  int value = 0;          // 16.16 fixed point
  int output = 0;         // value >> 16, 0..64
  int step = 0;           // 16.16 change per tick
  std::uint8_t done = 0;  // 1 after the last point
};

// One of an instrument's two envelopes, as the replay steps through it.
struct EnvelopeShape {
  const std::array<EnvelopePoint, 12>* points = nullptr;
  int count = 0;                                // points in use, 0..12
  int sustain = 0, loopStart = 0, loopEnd = 0;  // point indices below count
  int type = 0;                                 // bit 0 on, bit 1 sustain, bit 2 loop

  static EnvelopeShape volumeOf(const XmInstrument& instrument);
  static EnvelopeShape panOf(const XmInstrument& instrument);
};

// Pending voice updates, raised during a tick and consumed by updateVoice.
constexpr std::uint8_t updateFrequency = 1;
constexpr std::uint8_t updateVolume = 2;
constexpr std::uint8_t updatePan = 4;
constexpr std::uint8_t startNote = 8;

constexpr int CHANNEL_COUNT = 32;

struct XmChannel {
  std::uint8_t note = 0;   // last note, 0-based (cell note - 1)
  std::uint8_t flags = 0;  // pending voice updates
  int voice = 0;           // voice slot driven now: k or k + 32
  int period = 0;
  int volume = 0;            // 0..64 (effect C may set up to 255)
  int pan = 0;               // 0..255, 128 centre; the volume column may push it out
  int volumeDelta = 0;       // tremolo or tremor offset, cleared every tick
  int periodDelta = 0;       // vibrato, arpeggio, automatic vibrato; cleared every tick
  EnvelopeState volumeEnv;   // output 0..64
  EnvelopeState panEnv;      // output 0..64, 32 centre
  int fadeout = 0;           // 65536 full, falls after key-off
  int autoVibratoPos = 0;    // 0..255
  int autoVibratoTicks = 0;  // capped at the instrument's sweep
  std::uint8_t keyOff = 0;
  std::uint8_t instrument = 0;  // 0-based
  std::uint8_t realNote = 0;    // note + relative note, 0-based
  int notePeriod = 0;           // period of the last note read
  std::uint8_t lastEffect = 0;
  // Effect memories and oscillators.
  int sampleOffsetMemory = 0;
  std::uint8_t portaDownMemory = 0, portaUpMemory = 0;
  std::uint8_t extraFinePortaDownMemory = 0, extraFinePortaUpMemory = 0;
  std::uint8_t volumeSlideMemory = 0;
  std::uint8_t panSlideMemory = 0;
  std::uint8_t retrigVolumeOp = 0, retrigInterval = 0;
  int portaTarget = 0;
  std::uint8_t portaSpeed = 0;
  std::int8_t vibratoPos = 0;  // -32..31
  std::uint8_t vibratoSpeed = 0, vibratoDepth = 0;
  std::int8_t tremoloPos = 0;  // -32..31
  std::uint8_t tremoloSpeed = 0, tremoloDepth = 0;
  std::uint8_t tremorCount = 0, tremorOn = 0, tremorOff = 0;
  int loopRow = 0, loopCount = 0;
  std::uint8_t waveControl = 0;  // low nibble vibrato, high nibble tremolo; 4 and up: no reset
  std::uint8_t fineVolumeMemory = 0;
  std::uint8_t finePortaUpMemory = 0, finePortaDownMemory = 0;
  // Volume, period and pan as the row found them (restored by a note delay).
  int rowStartVolume = 0, rowStartPeriod = 0, rowStartPan = 0;
};

// Where the replay is and how fast it goes: written by the XmReplay that
// owns it (its reset, ticks and effects) on the thread that renders.
struct XmPlayState {
  int samplesPerTick = 0;  // output frames per tick
  int globalVolume = 0;    // 0..64
  std::uint8_t globalVolumeSlideMemory = 0;
  int tick = 0;   // of the row, 0 .. speed + patternDelayTicks - 1
  int speed = 0;  // ticks per row
  int bpm = 0;
  int row = 0;    // the row started last (a pattern loop may rewind it during its row start)
  int order = 0;  // 0 .. songLength - 1
  int patternDelayTicks = 0;
  int nextRow = -1;  // where the next row start goes; -1: not decided yet
  int nextOrder = -1;
};

class XmReplay {
 public:
  // The song must outlive the replay; the replay never writes it.
  explicit XmReplay(const XmSong& song, int rate = OUTPUT_RATE);

  // Playback start: global volume, position, speed and tempo from the song's
  // defaults, channels zeroed (channel k on slot k), voice slots silent.
  void reset();
  // One tick: a row start on tick 0, the running effects otherwise; then the
  // tick counter advances. Every channel's voice slot is updated.
  void processTick();
  // Sets the tempo: samplesPerTick = trunc(1000 / (bpm * 0.4) * rate * 0.001).
  void setBpm(int bpm);

  // Frame counts per tick for `bpm` at `rate`, as setBpm computes them.
  static int framesPerTick(int bpm, int rate);
  // Period of 0-based note `note` with `finetune` under the song's table.
  int notePeriodOf(int note, int finetune) const;
  static int amigaPeriod(int note, int finetune);

  const XmSong& song() const { return playing; }
  const XmPlayState& state() const { return playState; }
  XmPlayState& state() { return playState; }  // for tests that start mid-song
  // The finetune a note on sample `slot` of instrument `instrument` (both
  // 0-based) gets: the sample's own until an E5y effect sets another, which
  // stays for every later note on that sample until reset.
  int sampleFinetune(int instrument, int slot) const;
  Mixer& mixer() { return voices; }
  const XmChannel& channel(int k) const { return channels[static_cast<std::size_t>(k)]; }
  int rate() const { return voices.rate(); }
  // The row whose cells the ticks of the current row come from.
  int playingRow() const { return rowIndex; }

 private:
  struct Lookup {
    const XmInstrument* instrument;
    const XmSample* sample;
    int finetuneIndex;  // into finetunes; -1 for the shared empty sample
  };

  void startRow();
  void continueRow();
  Lookup lookupInstrument(const XmChannel& channel) const;
  int finetuneOf(const Lookup& lookup) const;
  void resetChannelForNote(XmChannel& channel, const XmSample& sample);
  // One tick of `envelope` along `shape`; raises updateBit (updateVolume or
  // updatePan) on the channel.
  void stepEnvelope(EnvelopeState& envelope, const EnvelopeShape& shape, std::uint8_t updateBit, XmChannel& channel);
  void applyAutoVibrato(XmChannel& channel, const XmInstrument& instrument);
  void updateVoice(XmChannel& channel, const XmSample& sample);

  void volumeColumnRow(XmChannel& channel, std::uint8_t volume);
  void volumeColumnTick(XmChannel& channel, std::uint8_t volume);
  void effectRow(XmChannel& channel, const XmCell& cell, const Lookup& lookup);
  void effectTick(XmChannel& channel, const XmCell& cell, const Lookup& lookup);
  void tonePortamento(XmChannel& channel);
  void vibrato(XmChannel& channel);
  void tremolo(XmChannel& channel);
  void tremor(XmChannel& channel);
  void volumeSlide(XmChannel& channel);
  void setEnvelopePosition(XmChannel& channel, const XmInstrument& instrument, int position);

  // The frequency of a linear-table pitch (4608 - period), through the cache below.
  double linearFrequency(int pitch);
  // Pitch p is kept in slot p mod FREQUENCY_SLOTS, wide enough for the
  // pitches of all notes a song usually plays at once. Each slot starts with
  // a pitch that does not belong to it, so it holds nothing.
  static constexpr std::size_t FREQUENCY_SLOTS = 4096;
  struct FrequencyCache {
    std::array<std::int32_t, FREQUENCY_SLOTS> pitches;
    std::array<double, FREQUENCY_SLOTS> frequencies{};
    FrequencyCache() {
      for (std::size_t slot = 0; slot < FREQUENCY_SLOTS; ++slot) pitches[slot] = static_cast<std::int32_t>(slot + 1);
    }
  };

  const XmSong& playing;
  XmPlayState playState;
  // Per sample (instrument * 16 + slot): the loaded finetune until an E5y
  // effect sets another.
  std::vector<std::int8_t> finetunes;
  Mixer voices;
  FrequencyCache frequencyCache;
  std::array<XmChannel, CHANNEL_COUNT> channels{};
  // The row whose cells the current ticks act on; kept apart from the song's
  // row, which a pattern loop rewrites during the row start.
  const XmPattern* rowPattern = nullptr;
  int rowIndex = 0;
  bool jumpInRow = false;  // a position jump (B) was seen in this row
};
