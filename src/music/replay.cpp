/*
 * Plays an XM song tick by tick into the Mixer's voice slots. processTick keeps the order, row and
 * tick counters. On a row's first tick, startRow reads each channel's cell (note, instrument,
 * volume column, effect); on later ticks, continueRow repeats the tick effects of the same cells.
 * Both step the envelopes, fadeout and automatic vibrato, then call updateVoice. Channel flags are
 * cleared each tick and raised by effects, telling updateVoice whether to restart the note or
 * recompute volume, panning or step. Finetunes live in a per-instrument copy so E5x never alters
 * the song; reset, run by the constructor, restores all of this state.
 */
#include "music/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "maths/maths.h"

namespace {

// Marks nextOrder and nextRow as unset. processTick then keeps the current order and row, and
// works out the following row itself after startRow.
constexpr int NO_POSITION = -1;

int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Adds without the undefined behaviour of a signed overflow (an envelope with
// points out of order never arrives and keeps adding its step).
int wrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Keeps only the low 32 bits of the 64-bit value, read as a signed int; for example 2^32 + 7
// becomes 7.
int wrapTo32(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

void advanceVibrato(XmChannel& channel) {
  // Speeds come from a 4-bit parameter, so from at most 31 the sum reaches at most 46, and one
  // subtraction of 64 brings it back into -32..31; for example 30 + 4 = 34 becomes -30.
  int position = channel.vibratoPos + channel.vibratoSpeed;
  if (position > 31) position -= 64;
  channel.vibratoPos = static_cast<std::int8_t>(position);
}

// 2 pi / 128, rounded as written: a vibrato or tremolo position runs -32..31,
// and twice this per step makes those 64 steps one turn of the sine. The
// magnitude only, 0..256: the sign comes from the position's half.
constexpr double TWO_PI_OVER_128 = 0.049087375;

// Example: position 8 is an eighth of a turn, sin(pi/4) * 256 = 181.02, truncated to 181;
// positions 8 and -8 give the same magnitude.
int sineWaveform(int position) {
  return static_cast<int>(std::fabs(maths::sin(static_cast<double>(position) * 2.0 * TWO_PI_OVER_128) * 256.0));
}

// 2 pi / 256 as a float: an automatic vibrato position runs 0..255, one turn.
// Signed, -64..64.
constexpr float TWO_PI_OVER_256 = 0.0245436877f;

// Example: position 32 is an eighth of a turn, sin(0.785) * 64 = 45.25, giving 45. Positions
// 128..255 give negative values, truncated toward zero.
int autoVibratoSine(int position) {
  return static_cast<int>(maths::sin(static_cast<double>(position) * static_cast<double>(TWO_PI_OVER_256)) * 64.0);
}

// The sine values above for every position the replay keeps (a vibrato
// position is 8-bit, an automatic vibrato position 0..255), worked out once.
struct SineTables {
  std::array<int, 256> vibrato{};      // position + 128
  std::array<int, 256> autoVibrato{};  // position
  SineTables() {
    for (int k = 0; k < 256; ++k) {
      // k - 128 covers every value an 8-bit vibrato position can hold, so waveform only computes
      // the sine for positions outside -128..127.
      vibrato[static_cast<std::size_t>(k)] = sineWaveform(k - 128);
      autoVibrato[static_cast<std::size_t>(k)] = autoVibratoSine(k);
    }
  }
};

// A function-local static, so the tables are built on the first call and every later lookup is an
// array read.
const SineTables& sineTables() {
  static const SineTables tables;
  return tables;
}

// Waveform value 0..255 shared by vibrato and tremolo: 0 sine, 1 ramp, 2 and 3 square.
int waveform(int shape, int position) {
  switch (shape) {
    case 0:
      if (position >= -128 && position < 128) return sineTables().vibrato[static_cast<std::size_t>(position + 128)];
      return sineWaveform(position);
    case 1: {
      // Example: position 4 gives 32. Position -4 gives (-32 % 256 + 256) % 256 = 224, and the
      // negative half returns 255 - 224 = 31, so the ramp mirrors around position 0.
      int ramp = ((position * 8) % 256 + 256) % 256;
      return position >= 0 ? ramp : 255 - ramp;
    }
    default:
      // Shapes 2 and 3 (callers pass two bits) and any other value give the square's constant 255.
      return 255;
  }
}

}  // namespace

// reset brings the replay to order 0, row 0, tick 0 before the first processTick.
XmReplay::XmReplay(const XmSong& song, int rate) : playing(song), voices(rate) { reset(); }

void XmReplay::reset() {
  playState.globalVolume = playing.defaultGlobalVolume;
  playState.nextOrder = NO_POSITION;
  playState.nextRow = NO_POSITION;
  playState.speed = playing.defaultSpeed;
  playState.row = 0;
  playState.order = 0;
  playState.tick = 0;
  playState.patternDelayTicks = 0;
  setBpm(playing.defaultBpm);
  // At most 128 instruments of 16 sample slots are copied. Missing samples keep finetune 0, and
  // E5x writes only into this copy, never into the song.
  const std::size_t instrumentCount = std::min<std::size_t>(playing.instruments.size(), 128);
  finetunes.assign(instrumentCount * 16, 0);
  for (std::size_t i = 0; i < instrumentCount; ++i)
    for (std::size_t slot = 0; slot < 16; ++slot)
      if (const XmSample* sample = playing.instruments[i].samples[slot]) finetunes[i * 16 + slot] = sample->finetune;
  for (int k = 0; k < CHANNEL_COUNT; ++k) {
    channels[static_cast<std::size_t>(k)] = XmChannel{};
    // Channel k starts on slot k; updateVoice later moves it between slots k and k + 32.
    channels[static_cast<std::size_t>(k)].voice = k;
  }
  voices.reset();
  rowPattern = nullptr;
  rowIndex = 0;
  jumpInRow = false;
}

int XmReplay::framesPerTick(int bpm, int rate) {
  // A tempo below 1 (only a broken header gives one) plays at 1 BPM.
  if (bpm < 1) bpm = 1;
  // A tick lasts 2.5 / bpm seconds (20 ms at 125 BPM): 1000 / (bpm * 0.4) ms,
  // times rate / 1000. The factors 0.4 and 0.001 are floats widened to double,
  // whose last bits decide the truncation at some tempos.
  double frames = 1000.0 / (static_cast<double>(bpm) * static_cast<double>(0.4f)) * static_cast<double>(rate) *
                  static_cast<double>(0.001f);
  // Worked example: 125 BPM at 44100 Hz gives 1000 / 50.0000007 = 19.9999997 ms, times 44100 times
  // 0.001f = 882.00003, truncated to 882 frames a tick.
  int result = static_cast<int>(frames);
  return result < 1 ? 1 : result;
}

void XmReplay::setBpm(int bpm) {
  playState.bpm = bpm;
  // The frame count is recomputed whenever the tempo changes, including the Fxx effect during
  // play.
  playState.samplesPerTick = framesPerTick(bpm, rate());
}

void XmReplay::processTick() {
  const XmSong& song = playing;
  if (playState.tick == 0) {
    // A jump, break or loop set during the previous row takes effect here, on the first tick of
    // the next row.
    if (playState.nextOrder >= 0) playState.order = playState.nextOrder;
    if (playState.nextRow >= 0) playState.row = playState.nextRow;
    // A break or loop to a row the pattern does not have plays it from row 0.
    if (playState.row >= song.patternAt(playState.order).rows) playState.row = 0;
    startRow();
    // startRow cleared nextRow, so it is still unset unless a cell set it (jump, break). Otherwise
    // the next row is row + 1, moving to the next order past the pattern's last row and to
    // restartPosition past songLength. Example: row 63 of a 64-row pattern gives row 0 of order +
    // 1.
    if (playState.nextRow == NO_POSITION) {
      playState.nextRow = playState.row + 1;
      if (playState.nextRow >= song.patternAt(playState.order).rows) {
        playState.nextOrder = playState.order + 1;
        if (playState.nextOrder >= song.songLength) playState.nextOrder = song.restartPosition;
        playState.nextRow = 0;
      }
    }
  } else {
    continueRow();
  }
  playState.tick += 1;
  // A row lasts speed ticks plus any pattern delay ticks; for example speed 6 with EE2 gives 6 +
  // 12 = 18 ticks, during which continueRow keeps running tick effects.
  if (playState.tick >= playState.speed + playState.patternDelayTicks) {
    playState.patternDelayTicks = 0;
    playState.tick = 0;
  }
}

XmReplay::Lookup XmReplay::lookupInstrument(const XmChannel& channel) const {
  // An instrument beyond the song's count uses the shared empty instrument and sample with
  // finetune index -1. finetuneOf then reads that sample's own finetune, and E5x writes nothing.
  if (channel.instrument >= playing.instrumentCount) return {&emptyInstrument, &emptySample, -1};
  const XmInstrument& instrument = playing.instruments[channel.instrument];
  // channel.note is 0..95: the loader keeps cell notes within 1..96.
  std::uint8_t slot = instrument.sampleMap[channel.note % 96];
  const XmSample* sample = slot < 16 ? instrument.samples[slot] : nullptr;
  // A missing slot and the shared empty sample both give index -1, so the finetune copy is never
  // indexed for them.
  if (!sample || sample == &emptySample) return {&instrument, &emptySample, -1};
  // The finetune index is instrument * 16 + slot, matching the layout reset built.
  return {&instrument, sample, channel.instrument * 16 + slot};
}

void XmReplay::startRow() {
  const XmSong& song = playing;
  // Cleared at each row start, so only effects in this row's cells can set a jump or break for the
  // next row.
  playState.nextOrder = NO_POSITION;
  playState.nextRow = NO_POSITION;
  jumpInRow = false;
  rowPattern = &song.patternAt(playState.order);
  rowIndex = playState.row;
  const int count = std::min<int>(song.channelCount, CHANNEL_COUNT);
  for (int k = 0; k < count; ++k) {
    XmChannel& channel = channels[static_cast<std::size_t>(k)];
    const XmCell& cell = song.cellAt(*rowPattern, rowIndex, k);
    // With a tone portamento, the cell's instrument and note do not replace the channel's. The
    // note only sets notePeriod, which becomes the slide's target.
    const bool porta = cell.hasEffect(Effect::TonePortamento) || cell.hasEffect(Effect::TonePortamentoVolumeSlide);
    // Note 255 is a key off (handled below); 0 is an empty cell.
    const bool hasNote = cell.note != 0 && cell.note != 255;
    if (cell.instrument != 0 && !porta) channel.instrument = static_cast<std::uint8_t>(cell.instrument - 1);
    if (hasNote && !porta) channel.note = static_cast<std::uint8_t>(cell.note - 1);
    Lookup lookup = lookupInstrument(channel);
    // Saved so that an EDx note delay can undo this row's changes until its tick arrives.
    channel.rowStartVolume = channel.volume;
    channel.rowStartPeriod = channel.period;
    channel.rowStartPan = channel.pan;
    // A tremolo that ends leaves the volume where its last tick put it.
    constexpr auto TREMOLO = static_cast<std::uint8_t>(Effect::Tremolo);
    if (channel.lastEffect == TREMOLO && !cell.hasEffect(Effect::Tremolo)) channel.volume += channel.volumeDelta;
    channel.lastEffect = cell.effect;
    // Deltas and flags last one tick: vibrato, tremolo and arpeggio rebuild them each tick on top
    // of the lasting volume and period.
    channel.volumeDelta = 0;
    channel.flags = 0;
    if (hasNote) {
      // Example: cell note 49 with relative note 0 gives real note 48 (C-4). On the linear table
      // that is period 7680 - 48 * 64 = 4608, which plays at 8363 Hz.
      channel.realNote = static_cast<std::uint8_t>((cell.note + lookup.sample->relativeNote - 1) & 0xFF);
      channel.notePeriod = notePeriodOf(channel.realNote, finetuneOf(lookup));
      // Without a portamento the pitch jumps to the note; with one, the period stays and slides
      // towards notePeriod on later ticks.
      if (!porta) channel.period = channel.notePeriod;
      channel.flags = startNote;
    }
    channel.periodDelta = 0;
    // Every channel recomputes frequency and volume at each row start, so a global volume or tempo
    // change reaches all channels processed after it.
    channel.flags |= updateFrequency | updateVolume;
    // An instrument number alone, even without a note, resets volume, panning, envelopes and
    // fadeout from the sample.
    if (cell.instrument != 0) resetChannelForNote(channel, *lookup.sample);
    // Applied after the instrument reset, so a volume column value overrides the sample's default
    // volume.
    if (cell.volume != 0) volumeColumnRow(channel, cell.volume);
    if (cell.note == 255 || cell.hasEffect(Effect::KeyOff)) channel.keyOff = 1;

    const XmInstrument& instrument = *lookup.instrument;
    if (instrument.volumeType & 1) {
      if (!channel.volumeEnv.done)
        stepEnvelope(channel.volumeEnv, EnvelopeShape::volumeOf(instrument), updateVolume, channel);
    } else if (channel.keyOff) {
      channel.volumeEnv.output = 0;  // a released note without volume envelope is silent
    }
    if ((instrument.panType & 1) && !channel.panEnv.done)
      stepEnvelope(channel.panEnv, EnvelopeShape::panOf(instrument), updatePan, channel);
    if (channel.keyOff) {
      // Example: fadeout starts at 65536; an instrument fadeout of 4096 silences a released note
      // after 16 ticks.
      channel.fadeout = std::max(0, channel.fadeout - instrument.fadeout);
      channel.flags |= updateVolume;
    }
    // Order matters: effects set periodDelta (vibrato assigns it), the automatic vibrato then adds
    // to it, and updateVoice reads the totals last.
    effectRow(channel, cell, lookup);
    applyAutoVibrato(channel, instrument);
    updateVoice(channel, *lookup.sample);
  }
}

void XmReplay::continueRow() {
  const XmSong& song = playing;
  // Only null when no row has started since reset; the current order's pattern is used, at
  // rowIndex 0.
  if (!rowPattern) rowPattern = &song.patternAt(playState.order);
  const int count = std::min<int>(song.channelCount, CHANNEL_COUNT);
  for (int k = 0; k < count; ++k) {
    XmChannel& channel = channels[static_cast<std::size_t>(k)];
    Lookup lookup = lookupInstrument(channel);
    const XmInstrument& instrument = *lookup.instrument;
    // The base volume, period and panning persist; only the per-tick offsets and pending updates
    // start again from zero.
    channel.volumeDelta = 0;
    channel.periodDelta = 0;
    channel.flags = 0;
    if ((instrument.volumeType & 1) && !channel.volumeEnv.done)
      stepEnvelope(channel.volumeEnv, EnvelopeShape::volumeOf(instrument), updateVolume, channel);
    if ((instrument.panType & 1) && !channel.panEnv.done)
      stepEnvelope(channel.panEnv, EnvelopeShape::panOf(instrument), updatePan, channel);
    if (channel.keyOff) {
      channel.fadeout = std::max(0, channel.fadeout - instrument.fadeout);
      channel.flags |= updateVolume;
    }
    // The same cell as at the row start (rowIndex is kept), so tick effects reuse the row's
    // parameters during pattern delays too.
    const XmCell& cell = song.cellAt(*rowPattern, rowIndex, k);
    volumeColumnTick(channel, cell.volume);
    effectTick(channel, cell, lookup);
    applyAutoVibrato(channel, instrument);
    updateVoice(channel, *lookup.sample);
  }
}

double XmReplay::linearFrequency(int pitch) {
  // Slides and vibratos come back to the same few hundred pitches: each is
  // worked out once and kept in a slot chosen by its low bits.
  const std::size_t slot = static_cast<std::uint32_t>(pitch) % FREQUENCY_SLOTS;
  // One pitch per slot: two pitches with the same low bits evict each other and are recomputed.
  // Example: pitch 768 gives trunc(8363 * 2.00000003) = 16726 Hz, and pitch -768 gives 4181.
  if (frequencyCache.pitches[slot] != pitch) {
    frequencyCache.pitches[slot] = pitch;
    // 8363 Hz at pitch 0 (C-4, period 4608), doubling every 768 pitch units
    // (12 notes of 64): the factor is 1 / 768 as a float.
    frequencyCache.frequencies[slot] =
        std::trunc(8363.0 * maths::exp2(static_cast<double>(pitch) * static_cast<double>(0.00130208337f)));
  }
  return frequencyCache.frequencies[slot];
}

int XmReplay::amigaPeriod(int note, int finetune) {
  // The Amiga table's period of note k: 13.375 * 2^11 = 27392 at note 0
  // (C-0), halving every octave; the factor is 1 / 12 (semitones an octave)
  // as a float. A finetune (-128..127, 128 units a semitone) moves linearly
  // towards the next period up or down.
  auto period = [](int k) {
    // Example: note 0 gives 13.375 * 2^(132 / 12) = 13.375 * 2048 = 27392. The float factor puts
    // the exponent a hair above 11, which truncation absorbs.
    return static_cast<int>(13.375 * maths::exp2(static_cast<double>(132 - k) * static_cast<double>(0.0833333358f)));
  };
  int base = period(note);
  // Integer division truncates toward zero. At note 0 a negative finetune uses the gap to note 1
  // (with the sign flipped) instead of the gap to note -1, making the period longer. Example:
  // finetune 64 lands halfway between note k and note k + 1.
  if (finetune >= 0 || note == 0) return base - (base - period(note + 1)) * finetune / 128;
  return base + (period(note - 1) - base) * (-finetune) / 128;
}

int XmReplay::finetuneOf(const Lookup& lookup) const {
  // Uses the mutable copy where a real sample exists, so an earlier E5x on that sample is heard.
  return lookup.finetuneIndex >= 0 ? finetunes[static_cast<std::size_t>(lookup.finetuneIndex)]
                                   : lookup.sample->finetune;
}

int XmReplay::sampleFinetune(int instrument, int slot) const {
  const std::size_t index = static_cast<std::size_t>(instrument) * 16 + static_cast<std::size_t>(slot);
  // Out-of-range instrument or slot values give 0 rather than reading outside the copy.
  return instrument >= 0 && slot >= 0 && slot < 16 && index < finetunes.size() ? finetunes[index] : 0;
}

int XmReplay::notePeriodOf(int note, int finetune) const {
  // The linear table: 64 period units a semitone from 7680 at note 0 (C-0);
  // a finetune unit is 1/128 semitone, half a period unit.
  if (playing.linearFrequencies()) return 7680 - note * 64 - finetune / 2;
  return amigaPeriod(note, finetune);
}

// Runs for an instrument in the cell and on an EDx delay's tick. Volume and panning come from the
// sample, and both envelopes restart at their first point with neutral outputs (volume 64, panning
// 32 = centre). Fadeout is set to its full 65536, and key off and automatic vibrato start again.
void XmReplay::resetChannelForNote(XmChannel& channel, const XmSample& sample) {
  channel.volume = sample.volume;
  channel.pan = sample.panning;
  channel.volumeEnv.output = 64;
  channel.volumeEnv.point = channel.volumeEnv.tick = channel.volumeEnv.step = 0;
  channel.volumeEnv.done = 0;
  channel.panEnv.output = 32;
  channel.panEnv.point = channel.panEnv.tick = channel.panEnv.step = 0;
  channel.panEnv.done = 0;
  channel.keyOff = 0;
  channel.fadeout = 65536;
  channel.autoVibratoTicks = 0;
  channel.autoVibratoPos = 0;
  // A waveform control of 0..3 restarts the vibrato position with each note; 4..15 keeps it
  // running. The tremolo does the same with the high nibble.
  if ((channel.waveControl & 0x0F) < 4) channel.vibratoPos = 0;
  if ((channel.waveControl >> 4) < 4) channel.tremoloPos = 0;
  channel.tremorCount = 0;
  channel.flags |= updateVolume | updatePan;
}

EnvelopeShape EnvelopeShape::volumeOf(const XmInstrument& instrument) {
  // Packs one envelope's points and settings so stepEnvelope can serve the volume and panning
  // envelopes alike.
  return {&instrument.volumeEnvelope, instrument.volumePointCount, instrument.volumeSustain,
          instrument.volumeLoopStart, instrument.volumeLoopEnd,    instrument.volumeType};
}

EnvelopeShape EnvelopeShape::panOf(const XmInstrument& instrument) {
  return {&instrument.panEnvelope, instrument.panPointCount, instrument.panSustain,
          instrument.panLoopStart, instrument.panLoopEnd,    instrument.panType};
}

void XmReplay::stepEnvelope(EnvelopeState& envelope, const EnvelopeShape& shape, std::uint8_t updateBit,
                            XmChannel& channel) {
  // The loader keeps count <= 12 and the sustain and loop indices below count.
  const std::array<EnvelopePoint, 12>& points = *shape.points;
  const int count = shape.count;
  const int sustain = shape.sustain;
  const int loopStart = shape.loopStart;
  const int loopEnd = shape.loopEnd;
  const int type = shape.type;
  // Only when the tick lands exactly on the awaited point's x does the envelope change segment;
  // between points the slope is added instead.
  if (envelope.point < count && envelope.tick == points[static_cast<std::size_t>(envelope.point)].x) {
    // The loop check comes first: at the loop end, the envelope jumps to the loop start's point
    // and tick, and that point is then handled as if just reached.
    if ((type & 4) && envelope.point == loopEnd) {
      envelope.point = loopStart;
      envelope.tick = points[static_cast<std::size_t>(loopStart)].x;
    }
    const EnvelopePoint& here = points[static_cast<std::size_t>(envelope.point)];
    // The last point holds its value for good. The tick no longer advances, and done stops further
    // calls.
    if (envelope.point == count - 1) {
      envelope.output = here.y;
      envelope.done = 1;
      channel.flags |= updateBit;
      return;
    }
    // A sustain point returns before the tick advances, so the envelope waits on this point every
    // tick until key off lets it continue.
    if ((type & 2) && envelope.point == sustain && !channel.keyOff) {
      envelope.output = here.y;
      channel.flags |= updateBit;
      return;
    }
    const EnvelopePoint& next = points[static_cast<std::size_t>(envelope.point + 1)];
    // 16.16 values of points up to 65535 (panning points are not limited to
    // 64) need more than 32 bits: worked out in 64 and wrapped to 32, which
    // changes nothing for points up to 32767.
    int dx = next.x - here.x;
    // Slope in 16.16 per tick. Example: points (0, 64) and (10, 0) give -4194304 / 10 = -419430,
    // starting from 64 << 16. One tick later the value is 3774874, whose integer part is 57.
    envelope.step = dx != 0 ? wrapTo32((static_cast<std::int64_t>(next.y) - here.y) * 65536 / dx) : 0;
    envelope.value = wrapTo32(static_cast<std::int64_t>(here.y) * 65536);
    // The next point is now awaited, so the following ticks take the between-points branch until
    // its x.
    envelope.point += 1;
  } else if (envelope.point < count) {
    envelope.value = wrappingAdd(envelope.value, envelope.step);
  }
  envelope.output = envelope.value >> 16;
  // Points out of order never arrive and let the value run away: the volume
  // envelope's output stays in its 0..64 range (ordered points never leave
  // it); the panning is limited where the envelope is applied.
  if (updateBit == updateVolume) envelope.output = clampInt(envelope.output, 0, 64);
  // The tick advances only on these paths; the done and sustain returns above keep it in place.
  envelope.tick += 1;
  channel.flags |= updateBit;
}

void XmReplay::applyAutoVibrato(XmChannel& channel, const XmInstrument& instrument) {
  const int p = channel.autoVibratoPos;
  int w = 0;
  switch (instrument.autoVibratoType) {
    case 0:
      // Type 0 is a sine of -64..64 over positions 0..255; type 1 is a square, 64 for the first
      // half and -64 for the second.
      w = p >= 0 && p < 256 ? sineTables().autoVibrato[static_cast<std::size_t>(p)] : autoVibratoSine(p);
      break;
    case 1:
      w = p < 128 ? 64 : -64;
      break;
    case 2:
      // Type 2 falls: 0 at position 0, (128 - 255) >> 1 = -64 at 127, then 64 at 128, falling back
      // towards 0. Type 3 is the mirrored, rising ramp; for example position 64 gives 32.
      w = (128 - ((p + 128) % 256)) >> 1;
      break;
    case 3:
      w = (128 - ((384 - p) % 256)) >> 1;
      break;
    default:
      w = 0;
      break;  // unknown waveforms play without vibrato
  }
  w *= instrument.autoVibratoDepth;
  // The sweep fades the depth in. Example: sweep 4 gives nothing at tick 0, half depth at tick 2
  // and full depth from tick 4 on.
  if (instrument.autoVibratoSweep != 0) w = (channel.autoVibratoTicks * w) / instrument.autoVibratoSweep;
  // Divides by 64: a full waveform value of 64 at depth 8 gives 512 >> 6 = 8 period units.
  channel.periodDelta += w >> 6;
  // Capped at the sweep, so the fade-in stops at full depth; with sweep 0 it stays 0 and is
  // unused.
  channel.autoVibratoTicks = std::min<int>(channel.autoVibratoTicks + 1, instrument.autoVibratoSweep);
  channel.autoVibratoPos += instrument.autoVibratoRate;
  if (channel.autoVibratoPos > 255) channel.autoVibratoPos -= 256;
  // Raised on every tick of every channel, since the automatic vibrato is applied even at depth 0.
  channel.flags |= updateFrequency;
}

void XmReplay::updateVoice(XmChannel& channel, const XmSample& sample) {
  VoiceSlot* voice = &voices.slot(channel.voice);
  // A zero period sum skips the frequency update and the slot keeps its step; the Amiga branch
  // would otherwise divide by zero.
  if (channel.period + channel.periodDelta == 0) channel.flags &= static_cast<std::uint8_t>(~updateFrequency);

  if (channel.flags & startNote) {
    if (voice->sample) {
      // The sounding note stays in this slot and ramps down to silence; the
      // channel moves to the partner slot (a copy) for the new note.
      int partner = voice->index < 32 ? voice->index + 32 : voice->index - 32;
      VoiceSlot& next = voices.slot(partner);
      next = *voice;
      next.index = partner;
      voice->volume = 0;
      voice->targetLeft = 0;
      voice->targetRight = 0;
      channel.voice = partner;
      voice = &next;
    }
    voice->sample = &sample;
    // An offset at or past the sample's loopEnd() starts the note from frame 0 instead.
    if (voice->startOffset >= sample.loopEnd()) voice->startOffset = 0;
    voice->position = voice->startOffset;
    voice->fraction = 0;
    voice->direction = 1;
    // The offset is used once: a later note without 9xx starts from frame 0.
    voice->startOffset = 0;
    // Levels start from zero with no ramp running, so the new note rises from silence to its
    // target gains.
    voice->levelLeft = voice->levelRight = 0;
    voice->rampFramesLeft = 0;
  }

  if (channel.flags & updateVolume) {
    // volume 0..64 (more from effect C) * envelope 0..64 * fadeout 0..65536 *
    // global volume 0..64 is at most 2^34 at full volume; times 255 and over
    // 2^35 gives the slot's 0..127.
    std::int64_t product = static_cast<std::int64_t>(channel.volume + channel.volumeDelta) *
                           clampInt(channel.volumeEnv.output, 0, 64) * channel.fadeout * playState.globalVolume * 255;
    int volume = static_cast<int>(product >> 35);  // floor: the product is never negative
    if (volume < 0) volume = 0;
    // Example: channel volume 32 with everything else full gives 2^33 * 255 >> 35 = 63.
    voice->volume = volume;
    // The slot's stored panning is used, so a volume change keeps the current balance. Example:
    // volume 127 at panning 128 gives left 63 and right 63.
    voice->targetLeft = voice->pan * volume / 255;
    voice->targetRight = (255 - voice->pan) * volume / 255;
  }

  if (channel.flags & updatePan) {
    // Any envelope output and any channel panning (the volume column moves it
    // without limit) give a panning of 0..255; 64 bits hold every product.
    // The envelope (0..64, 32 centre) moves the panning by up to its distance
    // from the nearer edge: reach is that distance / 32 per envelope unit.
    const std::int64_t centred = channel.pan;
    // Example: panning 192 is 64 from the nearer edge, giving reach 2. Envelope 0 then gives 192 -
    // 64 = 128, and envelope 64 gives 256, held to 255. At panning 128 the reach is 4.
    const std::int64_t reach = (128 - (centred > 128 ? centred - 128 : 128 - centred)) / 32;
    const std::int64_t moved = centred + reach * (static_cast<std::int64_t>(channel.panEnv.output) - 32);
    int pan = static_cast<int>(moved < 0 ? 0 : (moved > 255 ? 255 : moved));
    voice->pan = pan;
    voice->targetLeft = voice->volume * pan / 255;
    voice->targetRight = (255 - pan) * voice->volume / 255;
  }

  if (channel.flags & updateFrequency) {
    double frequency;
    if (playing.linearFrequencies()) {
      // Pitch 0 is period 4608, C-4, at 8363 Hz (see linearFrequency).
      frequency = linearFrequency(4608 - channel.period + channel.periodDelta);
    } else {
      // The Amiga table: the clock constant over the period (period 1712,
      // C-4, gives 8362 Hz).
      frequency = static_cast<double>(14317056 / (channel.period + channel.periodDelta));
    }
    // Periods far out of range (runaway slides, odd notes) are held to what
    // 32-bit arithmetic can step through.
    if (!(frequency < 2147483647.0)) frequency = 2147483647.0;
    std::uint64_t rate = static_cast<std::uint64_t>(voices.rate());
    // 100 Hz is the lowest pitch played: the mixer's bounds are tested from there.
    std::uint64_t f = frequency < 100.0 ? 100 : static_cast<std::uint64_t>(frequency);
    // The step is f / rate in 32.32 fixed point. Example: 8363 Hz at 44100 Hz gives integer 0 and
    // fraction (8363 << 32) / 44100, about 0.19 of a frame; 88200 Hz gives exactly 2.
    voice->stepInteger = static_cast<std::uint32_t>(f / rate);
    voice->stepFraction = static_cast<std::uint32_t>(((f % rate) << 32) / rate);
  }
}

// ---------------------------------------------------------------------------
// Volume column and effects.

void XmReplay::volumeColumnRow(XmChannel& channel, std::uint8_t v) {
  const int x = v & 15;
  // Values 0x10..0x50 set the volume to 0..64; for example 0x30 gives 32.
  if (v >= 0x10 && v <= 0x50) {
    channel.volume = v - 16;
    channel.flags |= updateVolume;
    return;
  }
  switch (static_cast<VolumeColumn>(v >> 4)) {
    // The row applies normal and fine slides alike. volumeColumnTick repeats only the normal ones
    // on later ticks, so a fine slide moves once a row.
    case VolumeColumn::SlideDown:
    case VolumeColumn::FineSlideDown:
      channel.volume = std::max(0, channel.volume - x);
      channel.flags |= updateVolume;
      break;
    case VolumeColumn::SlideUp:
    case VolumeColumn::FineSlideUp:
      channel.volume = std::min(64, channel.volume + x);
      channel.flags |= updateVolume;
      break;
    case VolumeColumn::VibratoSpeed:
      channel.vibratoSpeed = static_cast<std::uint8_t>(x);
      break;
    case VolumeColumn::Vibrato:
      channel.vibratoDepth = static_cast<std::uint8_t>(x);
      break;
    case VolumeColumn::SetPanning:
      // Panning 0..15 becomes 0..240 in steps of 16.
      channel.pan = x * 16;
      channel.flags |= updatePan;
      break;
    case VolumeColumn::PanningSlideLeft:
      channel.pan -= x;
      channel.flags |= updatePan;
      break;
    case VolumeColumn::PanningSlideRight:
      channel.pan += x;
      channel.flags |= updatePan;
      break;
    case VolumeColumn::TonePortamento:
      // The volume column's speed is x * 16, and tonePortamento multiplies by 4 again; for example
      // x = 2 moves 128 period units a tick.
      if (x != 0) channel.portaSpeed = static_cast<std::uint8_t>(x * 16);
      channel.portaTarget = channel.notePeriod;
      // Without startNote the note does not restart: the channel only slides to the new target.
      channel.flags &= static_cast<std::uint8_t>(~startNote);
      break;
    default:
      break;
  }
}

void XmReplay::volumeColumnTick(XmChannel& channel, std::uint8_t v) {
  const int x = v & 15;
  switch (static_cast<VolumeColumn>(v >> 4)) {
    case VolumeColumn::SlideDown:
      channel.volume = std::max(0, channel.volume - x);
      channel.flags |= updateVolume;
      break;
    case VolumeColumn::SlideUp:
      channel.volume = std::min(64, channel.volume + x);
      channel.flags |= updateVolume;
      break;
    case VolumeColumn::Vibrato:
      channel.vibratoDepth = static_cast<std::uint8_t>(x);
      // Uses the speed stored by an earlier volume column or 4xy; the position advances only on
      // these later ticks.
      vibrato(channel);
      advanceVibrato(channel);
      break;
    case VolumeColumn::PanningSlideLeft:
      channel.pan -= x;
      channel.flags |= updatePan;
      break;
    case VolumeColumn::PanningSlideRight:
      channel.pan += x;
      channel.flags |= updatePan;
      break;
    case VolumeColumn::TonePortamento:
      tonePortamento(channel);
      break;
    default:
      break;
  }
}

void XmReplay::effectRow(XmChannel& channel, const XmCell& cell, const Lookup& lookup) {
  const XmSong& song = playing;
  const int param = cell.param;
  const int px = param >> 4;
  const int py = param & 15;
  switch (static_cast<Effect>(cell.effect)) {
    case Effect::PortamentoUp:
      // A zero parameter keeps the last nonzero one, here and in the other memories below; the
      // slide itself happens in effectTick.
      if (param) channel.portaUpMemory = static_cast<std::uint8_t>(param);
      break;
    case Effect::PortamentoDown:
      if (param) channel.portaDownMemory = static_cast<std::uint8_t>(param);
      break;
    case Effect::TonePortamento:
      if (param) channel.portaSpeed = static_cast<std::uint8_t>(param);
      channel.portaTarget = channel.notePeriod;
      // Neither restarts the note nor jumps the pitch on this row; the slide towards portaTarget
      // begins on the next tick.
      channel.flags &= static_cast<std::uint8_t>(~(startNote | updateFrequency));
      break;
    case Effect::Vibrato:
      if (px) channel.vibratoSpeed = static_cast<std::uint8_t>(px);
      if (py) channel.vibratoDepth = static_cast<std::uint8_t>(py);
      // On the row tick the vibrato is applied without advancing its position; effectTick advances
      // it.
      vibrato(channel);
      break;
    case Effect::TonePortamentoVolumeSlide:
      channel.portaTarget = channel.notePeriod;
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      channel.flags &= static_cast<std::uint8_t>(~(startNote | updateFrequency));
      break;
    case Effect::VibratoVolumeSlide:
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      vibrato(channel);
      break;
    case Effect::Tremolo:
      if (px) channel.tremoloSpeed = static_cast<std::uint8_t>(px);
      if (py) channel.tremoloDepth = static_cast<std::uint8_t>(py);
      break;
    case Effect::SetPanning:
      channel.pan = param;
      channel.flags |= updatePan;
      break;
    case Effect::SampleOffset: {
      if (param) channel.sampleOffsetMemory = param;
      // Example: 9xx with parameter 0x10 starts 4096 frames into the sample.
      std::uint32_t offset = static_cast<std::uint32_t>(channel.sampleOffsetMemory) * 256;  // frames
      VoiceSlot& voice = voices.slot(channel.voice);
      if (offset < lookup.sample->loopEnd()) {
        voice.startOffset = offset;
      } else {
        // Past the sample: the note does not start, and the sounding voice
        // goes back to its start (it never plays outside its sample).
        channel.flags &= static_cast<std::uint8_t>(~startNote);
        voice.position = 0;
        voice.fraction = 0;
        voice.startOffset = 0;
      }
      break;
    }
    case Effect::VolumeSlide:
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      break;
    case Effect::PositionJump:
      playState.nextRow = 0;
      // An order past the song's length jumps to order 0.
      playState.nextOrder = param < song.songLength ? param : 0;
      jumpInRow = true;
      break;
    case Effect::SetVolume:
      channel.volume = param;
      channel.flags |= updateVolume;
      break;
    case Effect::PatternBreak:
      // Example: parameter 0x16 means row 1 * 10 + 6 = 16.
      playState.nextRow = px * 10 + py;  // the parameter's digits are decimal
      if (playState.nextRow > 63) playState.nextRow = 0;
      // A jump in the same row keeps its order whether its channel comes before or after the
      // break; only the row comes from the break.
      if (!jumpInRow) playState.nextOrder = playState.order + 1;
      // A break past the last order goes to order 0, not to restartPosition.
      if (playState.nextOrder >= song.songLength) playState.nextOrder = 0;
      break;
    case Effect::Extended:
      switch (static_cast<ExtendedEffect>(px)) {
        case ExtendedEffect::FinePortamentoUp:
          if (py) channel.finePortaUpMemory = static_cast<std::uint8_t>(py);
          // Fine slides act once a row, 4 period units a step.
          channel.period -= channel.finePortaUpMemory * 4;
          break;
        case ExtendedEffect::FinePortamentoDown:
          if (py) channel.finePortaDownMemory = static_cast<std::uint8_t>(py);
          channel.period += channel.finePortaDownMemory * 4;
          break;
        case ExtendedEffect::VibratoControl:
          channel.waveControl = static_cast<std::uint8_t>((channel.waveControl & 0xF0) | py);
          break;
        case ExtendedEffect::SetFinetune:
          // The shared empty sample is never written.
          if (lookup.finetuneIndex >= 0)
            finetunes[static_cast<std::size_t>(lookup.finetuneIndex)] = static_cast<std::int8_t>(py);
          break;
        case ExtendedEffect::PatternLoop:
          if (py == 0) {
            channel.loopRow = playState.row;
          } else {
            // Example: E62 sets the count to 2 and loops, then counts down to 1 and loops, then to
            // 0 and goes on, so the section plays three times. Setting row to loopRow - 1 lets
            // processTick's row + 1 land on the loop row.
            if (channel.loopCount == 0)
              channel.loopCount = py;
            else
              channel.loopCount -= 1;
            // A loop row this pattern does not have (marked in a longer one)
            // loops from row 0.
            if (channel.loopCount != 0) playState.row = (channel.loopRow < rowPattern->rows ? channel.loopRow : 0) - 1;
          }
          break;
        case ExtendedEffect::TremoloControl:
          // The tremolo waveform goes in the high nibble, beside the vibrato's low nibble.
          channel.waveControl = static_cast<std::uint8_t>((channel.waveControl & 0x0F) | (py << 4));
          break;
        case ExtendedEffect::SetPanning:
          channel.pan = py * 16;
          channel.flags |= updatePan;
          break;
        case ExtendedEffect::FineVolumeUp:
          if (py) channel.fineVolumeMemory = static_cast<std::uint8_t>(py);
          channel.volume = std::min(64, channel.volume + channel.fineVolumeMemory);
          channel.flags |= updateVolume;
          break;
        case ExtendedEffect::FineVolumeDown:
          if (py) channel.fineVolumeMemory = static_cast<std::uint8_t>(py);
          channel.volume = std::max(0, channel.volume - channel.fineVolumeMemory);
          channel.flags |= updateVolume;
          break;
        case ExtendedEffect::NoteDelay:
          // Undoes this row's changes and drops the pending updates; effectTick starts the note on
          // tick x.
          channel.volume = channel.rowStartVolume;
          channel.period = channel.rowStartPeriod;
          channel.pan = channel.rowStartPan;
          channel.flags &= 0xF0;  // no pending update (the four flags are the low bits)
          break;
        case ExtendedEffect::PatternDelay:
          // Example: speed 6 with EE2 adds 12 ticks to this row.
          playState.patternDelayTicks = playState.speed * py;
          break;
        default:
          break;
      }
      break;
    case Effect::SetSpeedOrTempo:
      // Parameters 0..31 set ticks per row; 32 and more set the tempo in BPM.
      if (param < 32)
        playState.speed = param;
      else
        setBpm(param);
      break;
    case Effect::SetGlobalVolume:
      playState.globalVolume = std::min(param, 64);
      // Only this channel is updated now. Channels processed earlier in this row already used the
      // old global volume, and they pick up the new one at their next volume update.
      channel.flags |= updateVolume;
      break;
    case Effect::GlobalVolumeSlide:
      if (param) playState.globalVolumeSlideMemory = static_cast<std::uint8_t>(param);
      break;
    case Effect::SetEnvelopePosition:
      // Only acts when the instrument's volume envelope is enabled.
      if (lookup.instrument->volumeType & 1) setEnvelopePosition(channel, *lookup.instrument, param);
      break;
    case Effect::PanningSlide:
      if (param) {
        channel.panSlideMemory = static_cast<std::uint8_t>(param);
        // The slide itself runs on later ticks from the stored memory.
        channel.flags |= updatePan;
      }
      break;
    case Effect::MultiRetrigger:
      if (param) {
        // x selects the volume change and y the interval in ticks; R00 keeps the previous pair.
        channel.retrigVolumeOp = static_cast<std::uint8_t>(px);
        channel.retrigInterval = static_cast<std::uint8_t>(py);
      }
      break;
    case Effect::Tremor:
      if (param) {
        // On and off counts are stored plus one; for example T23 sounds for 3 ticks, then is
        // silent for 4.
        channel.tremorOn = static_cast<std::uint8_t>(px + 1);
        channel.tremorOff = static_cast<std::uint8_t>(py + 1);
      }
      tremor(channel);
      break;
    case Effect::ExtraFinePortamento:
      if (px == 1) {
        if (py) channel.extraFinePortaUpMemory = static_cast<std::uint8_t>(py);
        // Extra fine slides move 1 period unit a step, a quarter of E1y and E2y.
        channel.period -= channel.extraFinePortaUpMemory;
      } else if (px == 2) {
        if (py) channel.extraFinePortaDownMemory = static_cast<std::uint8_t>(py);
        channel.period += channel.extraFinePortaDownMemory;
      }
      break;
    default:
      break;
  }
}

void XmReplay::effectTick(XmChannel& channel, const XmCell& cell, const Lookup& lookup) {
  const XmSong& song = playing;
  const int param = cell.param;
  const int px = param >> 4;
  const int py = param & 15;
  switch (static_cast<Effect>(cell.effect)) {
    case Effect::Arpeggio:
      if (param) {
        // effectTick runs from tick 1, so ticks 1, 2, 3 give phases 1, 2, 0. Example: 037 adds 3
        // semitones (192 linear units) on tick 1 and 7 on tick 2.
        int phase = playState.tick % 3;
        int offset = phase == 0 ? 0 : (phase == 1 ? px : py);
        if (song.linearFrequencies()) {
          channel.periodDelta = offset * 64;
        } else {
          int finetune = finetuneOf(lookup);
          channel.periodDelta =
              amigaPeriod(channel.realNote + offset, finetune) - amigaPeriod(channel.realNote, finetune);
        }
        channel.flags |= updateFrequency;
      }
      break;
    case Effect::PortamentoUp:
      channel.period -= channel.portaUpMemory * 4;
      // Slides down have no matching limit.
      if (channel.period < 56) channel.period = 56;  // the highest pitch a slide reaches
      channel.flags |= updateFrequency;
      break;
    case Effect::PortamentoDown:
      channel.period += channel.portaDownMemory * 4;
      channel.flags |= updateFrequency;
      break;
    case Effect::TonePortamento:
      channel.periodDelta = 0;
      tonePortamento(channel);
      break;
    case Effect::Vibrato:
      vibrato(channel);
      advanceVibrato(channel);
      break;
    case Effect::TonePortamentoVolumeSlide:
      channel.periodDelta = 0;
      tonePortamento(channel);
      volumeSlide(channel);
      break;
    case Effect::VibratoVolumeSlide:
      vibrato(channel);
      advanceVibrato(channel);
      volumeSlide(channel);
      break;
    case Effect::Tremolo:
      tremolo(channel);
      break;
    case Effect::VolumeSlide:
      volumeSlide(channel);
      break;
    case Effect::Extended:
      switch (static_cast<ExtendedEffect>(px)) {
        case ExtendedEffect::Retrigger:
          // Ticks start at 1 here, so E93 retriggers on ticks 3, 6, and so on.
          if (py && playState.tick % py == 0) channel.flags |= startNote | updateFrequency | updateVolume;
          break;
        case ExtendedEffect::NoteCut:
          // The cut happens only on tick x of a later tick; EC0 never matches, as tick 0 does not
          // reach effectTick.
          if (playState.tick == py) {
            channel.volume = 0;
            channel.flags |= updateVolume;
          }
          break;
        case ExtendedEffect::NoteDelay:
          if (playState.tick == py) {
            resetChannelForNote(channel, *lookup.sample);
            channel.period = channel.notePeriod;
            channel.flags |= updateFrequency;
            if (cell.volume != 0) volumeColumnRow(channel, cell.volume);
            channel.flags |= startNote;
          } else {
            // On every other tick the delayed note's pending updates are dropped, so nothing
            // changes before its tick.
            channel.flags &= 0xF0;  // no pending update (the four flags are the low bits)
          }
          break;
        default:
          break;
      }
      break;
    case Effect::GlobalVolumeSlide: {
      int m = playState.globalVolumeSlideMemory;
      // A nonzero high nibble slides up and wins over the low nibble, which slides down.
      if (m >> 4)
        playState.globalVolume = std::min(64, playState.globalVolume + (m >> 4));
      else if (m & 15)
        playState.globalVolume = std::max(0, playState.globalVolume - (m & 15));
      break;
    }
    case Effect::PanningSlide: {
      int m = channel.panSlideMemory;
      if (m >> 4)
        channel.pan = std::min(255, channel.pan + (m >> 4));
      else if (m & 15)
        channel.pan = std::max(0, channel.pan - (m & 15));
      channel.flags |= updatePan;
      break;
    }
    case Effect::MultiRetrigger:
      if (channel.retrigInterval != 0 && playState.tick % channel.retrigInterval == 0) {
        // Example: op 6 takes volume 48 to 32, and op 7 halves it. Ops 0 and 8 leave the volume;
        // op 0 also skips the update below.
        int volume = channel.volume;
        switch (channel.retrigVolumeOp) {
          case 1:
            volume -= 1;
            break;
          case 2:
            volume -= 2;
            break;
          case 3:
            volume -= 4;
            break;
          case 4:
            volume -= 8;
            break;
          case 5:
            volume -= 16;
            break;
          case 6:
            volume = volume * 2 / 3;
            break;
          case 7:
            volume >>= 1;
            break;
          case 9:
            volume += 1;
            break;
          case 10:
            volume += 2;
            break;
          case 11:
            volume += 4;
            break;
          case 12:
            volume += 8;
            break;
          case 13:
            volume += 16;
            break;
          case 14:
            volume = volume * 3 / 2;
            break;
          case 15:
            volume *= 2;
            break;
          default:
            break;
        }
        if (channel.retrigVolumeOp != 0) {
          channel.volume = clampInt(volume, 0, 64);
          channel.flags |= updateVolume;
        }
        // Every retrigger restarts the note whether or not the volume changed.
        channel.flags |= startNote;
      }
      break;
    case Effect::Tremor:
      tremor(channel);
      break;
    default:
      break;
  }
}

void XmReplay::tonePortamento(XmChannel& channel) {
  // Moves 4 period units per speed unit a tick and stops exactly on the target; for example speed
  // 16 moves 64 units, one linear semitone a tick.
  if (channel.period < channel.portaTarget) {
    channel.period = std::min(channel.portaTarget, channel.period + channel.portaSpeed * 4);
  } else if (channel.period > channel.portaTarget) {
    channel.period = std::max(channel.portaTarget, channel.period - channel.portaSpeed * 4);
  }
  channel.flags |= updateFrequency;
}

void XmReplay::vibrato(XmChannel& channel) {
  int w = waveform(channel.waveControl & 3, channel.vibratoPos);
  // Example: depth 8 at position 8 (waveform 181) gives 1448 >> 5 = 45, rounded down to a multiple
  // of 4, 44. A non-negative position lowers the period by that amount.
  int depth = ((channel.vibratoDepth * w) >> 5) & ~3;
  channel.periodDelta = channel.vibratoPos >= 0 ? -depth : depth;
  channel.flags |= updateFrequency;
}

void XmReplay::tremolo(XmChannel& channel) {
  // Waveform 3 is a square, as for vibrato.
  int w = waveform((channel.waveControl >> 4) & 3, channel.tremoloPos);
  // Example: depth 8 on the square (255) gives 31. At volume 50 in the upper half it is limited to
  // 14, so volume plus delta stays within 0..64.
  int delta = (channel.tremoloDepth * w) >> 6;
  if (channel.tremoloPos >= 0) {
    if (channel.volume + delta > 64) delta = 64 - channel.volume;
  } else {
    if (delta > channel.volume) delta = channel.volume;
    delta = -delta;
  }
  channel.volumeDelta = delta;
  int position = channel.tremoloPos + channel.tremoloSpeed;
  if (position > 31) position -= 64;
  channel.tremoloPos = static_cast<std::int8_t>(position);
  channel.flags |= updateVolume;
}

void XmReplay::tremor(XmChannel& channel) {
  // Ticks 0..on-1 of the cycle sound, and ticks on..on+off-1 cancel the volume through
  // volumeDelta. Example: on 3, off 4 repeats every 7 ticks.
  if (channel.tremorCount >= channel.tremorOn) channel.volumeDelta = -channel.volume;
  channel.tremorCount = static_cast<std::uint8_t>(channel.tremorCount + 1);
  if (channel.tremorCount >= channel.tremorOn + channel.tremorOff) channel.tremorCount = 0;
  channel.flags |= updateVolume;
}

void XmReplay::volumeSlide(XmChannel& channel) {
  int m = channel.volumeSlideMemory;
  // A nonzero high nibble slides up and wins over the low nibble; for example 0x12 adds 1 a tick.
  if (m >> 4)
    channel.volume = std::min(64, channel.volume + (m >> 4));
  else if (m & 15)
    channel.volume = std::max(0, channel.volume - (m & 15));
  channel.flags |= updateVolume;
}

void XmReplay::setEnvelopePosition(XmChannel& channel, const XmInstrument& instrument, int position) {
  const int count = instrument.volumePointCount;
  const auto& points = instrument.volumeEnvelope;
  EnvelopeState& envelope = channel.volumeEnv;
  int k = 0;
  // Stops at the last point at the latest, so no point past the count is read.
  while (k < count - 1 && position > points[static_cast<std::size_t>(k + 1)].x) k += 1;
  // A position at or past the last point's x ends the envelope on the last point's value.
  if (k >= count - 1) {
    envelope.output = points[static_cast<std::size_t>(count - 1)].y;
    envelope.done = 1;
    return;
  }
  const EnvelopePoint& here = points[static_cast<std::size_t>(k)];
  const EnvelopePoint& next = points[static_cast<std::size_t>(k + 1)];
  envelope.done = 0;
  // The tick and next point are set so that stepEnvelope continues from here, arriving at point k
  // + 1 on its x.
  envelope.tick = position;
  int dx = next.x - here.x;
  envelope.step = dx != 0 ? ((next.y - here.y) * 65536) / dx : 0;
  envelope.point = k + 1;
  // Interpolates within the segment. Example: points (0, 64) and (10, 0) at position 5 give
  // 4194304 + 5 * -419430 = 2097154, so output 32.
  envelope.value = static_cast<int>(static_cast<std::int64_t>(here.y) * 65536 +
                                    static_cast<std::int64_t>(position - here.x) * envelope.step);
  envelope.output = clampInt(envelope.value >> 16, 0, 64);
}
