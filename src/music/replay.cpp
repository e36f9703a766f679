#include "music/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "maths/maths.h"

namespace {

constexpr int NO_POSITION = -1;

int clampInt(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Adds without the undefined behaviour of a signed overflow (an envelope with
// points out of order never arrives and keeps adding its step).
int wrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int wrapTo32(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

void advanceVibrato(XmChannel& channel) {
  int position = channel.vibratoPos + channel.vibratoSpeed;
  if (position > 31) position -= 64;
  channel.vibratoPos = static_cast<std::int8_t>(position);
}

int sineWaveform(int position) {
  return static_cast<int>(std::fabs(maths::sin(static_cast<double>(position) * 2.0 * 0.049087375) * 256.0));
}

int autoVibratoSine(int position) {
  return static_cast<int>(maths::sin(static_cast<double>(position) * static_cast<double>(0.0245436877f)) * 64.0);
}

// The sine values above for every position the replay keeps (a vibrato
// position is 8-bit, an automatic vibrato position 0..255), worked out once.
struct SineTables {
  std::array<int, 256> vibrato{};      // position + 128
  std::array<int, 256> autoVibrato{};  // position
  SineTables() {
    for (int k = 0; k < 256; ++k) {
      vibrato[static_cast<std::size_t>(k)] = sineWaveform(k - 128);
      autoVibrato[static_cast<std::size_t>(k)] = autoVibratoSine(k);
    }
  }
};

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
      int ramp = ((position * 8) % 256 + 256) % 256;
      return position >= 0 ? ramp : 255 - ramp;
    }
    default: return 255;
  }
}

}  // namespace

XmReplay::XmReplay(XmSong& song, int rate) : playing(song), voices(rate) { reset(); }

void XmReplay::reset() {
  playing.globalVolume = playing.defaultGlobalVolume;
  playing.nextOrder = NO_POSITION;
  playing.nextRow = NO_POSITION;
  playing.speed = playing.defaultSpeed;
  playing.row = 0;
  playing.order = 0;
  playing.samplesToNextTick = 0;
  playing.tick = 0;
  playing.patternDelayTicks = 0;
  setBpm(playing.defaultBpm);
  for (int k = 0; k < CHANNEL_COUNT; ++k) {
    channels[static_cast<std::size_t>(k)] = XmChannel{};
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
  double frames = 1000.0 / (static_cast<double>(bpm) * static_cast<double>(0.4f)) * static_cast<double>(rate) *
                  static_cast<double>(0.001f);
  int result = static_cast<int>(frames);
  return result < 1 ? 1 : result;
}

void XmReplay::setBpm(int bpm) {
  playing.bpm = bpm;
  playing.samplesPerTick = framesPerTick(bpm, rate());
}

void XmReplay::processTick() {
  XmSong& song = playing;
  if (song.tick == 0) {
    if (song.nextOrder >= 0) song.order = song.nextOrder;
    if (song.nextRow >= 0) song.row = song.nextRow;
    // A break or loop to a row the pattern does not have plays it from row 0.
    if (song.row >= song.patternAt(song.order).rows) song.row = 0;
    startRow();
    if (song.nextRow == NO_POSITION) {
      song.nextRow = song.row + 1;
      if (song.nextRow >= song.patternAt(song.order).rows) {
        song.nextOrder = song.order + 1;
        if (song.nextOrder >= song.songLength) song.nextOrder = song.restartPosition;
        song.nextRow = 0;
      }
    }
  } else {
    continueRow();
  }
  song.tick += 1;
  if (song.tick >= song.speed + song.patternDelayTicks) {
    song.patternDelayTicks = 0;
    song.tick = 0;
  }
}

XmReplay::Lookup XmReplay::lookupInstrument(const XmChannel& channel) const {
  if (channel.instrument >= playing.instrumentCount) return {&emptyInstrument, &emptySample};
  const XmInstrument& instrument = playing.instruments[channel.instrument];
  // channel.note is 0..95: the loader keeps cell notes within 1..96.
  std::uint8_t slot = instrument.sampleMap[channel.note % 96];
  XmSample* sample = slot < 16 ? instrument.samples[slot] : &emptySample;
  return {&instrument, sample ? sample : &emptySample};
}

void XmReplay::startRow() {
  XmSong& song = playing;
  song.nextOrder = NO_POSITION;
  song.nextRow = NO_POSITION;
  jumpInRow = false;
  rowPattern = &song.patternAt(song.order);
  rowIndex = song.row;
  const int count = std::min<int>(song.channelCount, CHANNEL_COUNT);
  for (int k = 0; k < count; ++k) {
    XmChannel& channel = channels[static_cast<std::size_t>(k)];
    const XmCell& cell = song.cellAt(*rowPattern, rowIndex, k);
    const bool porta = cell.effect == 3 || cell.effect == 5;
    const bool hasNote = cell.note != 0 && cell.note != 255;
    if (cell.instrument != 0 && !porta) channel.instrument = static_cast<std::uint8_t>(cell.instrument - 1);
    if (hasNote && !porta) channel.note = static_cast<std::uint8_t>(cell.note - 1);
    Lookup lookup = lookupInstrument(channel);
    channel.rowStartVolume = channel.volume;
    channel.rowStartPeriod = channel.period;
    channel.rowStartPan = channel.pan;
    if (channel.lastEffect == 7 && cell.effect != 7) channel.volume += channel.volumeDelta;
    channel.lastEffect = cell.effect;
    channel.volumeDelta = 0;
    channel.flags = 0;
    if (hasNote) {
      channel.realNote = static_cast<std::uint8_t>((cell.note + lookup.sample->relativeNote - 1) & 0xFF);
      channel.notePeriod = notePeriodOf(channel.realNote, lookup.sample->finetune);
      if (!porta) channel.period = channel.notePeriod;
      channel.flags = startNote;
    }
    channel.periodDelta = 0;
    channel.flags |= updateFrequency | updateVolume;
    if (cell.instrument != 0) resetChannelForNote(channel, *lookup.sample);
    if (cell.volume != 0) volumeColumnRow(channel, cell.volume);
    if (cell.note == 255 || cell.effect == 20) channel.keyOff = 1;

    const XmInstrument& instrument = *lookup.instrument;
    if (instrument.volumeType & 1) {
      if (!channel.volumeEnv.done)
        stepEnvelope(channel.volumeEnv, instrument.volumeEnvelope, instrument.volumePointCount,
                     instrument.volumeSustain, instrument.volumeLoopStart, instrument.volumeLoopEnd,
                     instrument.volumeType, updateVolume, channel);
    } else if (channel.keyOff) {
      channel.volumeEnv.output = 0;  // a released note without volume envelope is silent
    }
    if ((instrument.panType & 1) && !channel.panEnv.done)
      stepEnvelope(channel.panEnv, instrument.panEnvelope, instrument.panPointCount, instrument.panSustain,
                   instrument.panLoopStart, instrument.panLoopEnd, instrument.panType, updatePan, channel);
    if (channel.keyOff) {
      channel.fadeout = std::max(0, channel.fadeout - instrument.fadeout);
      channel.flags |= updateVolume;
    }
    effectRow(channel, cell, lookup);
    applyAutoVibrato(channel, instrument);
    updateVoice(channel, *lookup.sample);
  }
}

void XmReplay::continueRow() {
  XmSong& song = playing;
  if (!rowPattern) rowPattern = &song.patternAt(song.order);
  const int count = std::min<int>(song.channelCount, CHANNEL_COUNT);
  for (int k = 0; k < count; ++k) {
    XmChannel& channel = channels[static_cast<std::size_t>(k)];
    Lookup lookup = lookupInstrument(channel);
    const XmInstrument& instrument = *lookup.instrument;
    channel.volumeDelta = 0;
    channel.periodDelta = 0;
    channel.flags = 0;
    if ((instrument.volumeType & 1) && !channel.volumeEnv.done)
      stepEnvelope(channel.volumeEnv, instrument.volumeEnvelope, instrument.volumePointCount,
                   instrument.volumeSustain, instrument.volumeLoopStart, instrument.volumeLoopEnd,
                   instrument.volumeType, updateVolume, channel);
    if ((instrument.panType & 1) && !channel.panEnv.done)
      stepEnvelope(channel.panEnv, instrument.panEnvelope, instrument.panPointCount, instrument.panSustain,
                   instrument.panLoopStart, instrument.panLoopEnd, instrument.panType, updatePan, channel);
    if (channel.keyOff) {
      channel.fadeout = std::max(0, channel.fadeout - instrument.fadeout);
      channel.flags |= updateVolume;
    }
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
  if (frequencyCache.pitches[slot] != pitch) {
    frequencyCache.pitches[slot] = pitch;
    frequencyCache.frequencies[slot] =
        std::trunc(8363.0 * maths::exp2(static_cast<double>(pitch) * static_cast<double>(0.00130208337f)));
  }
  return frequencyCache.frequencies[slot];
}

int XmReplay::amigaPeriod(int note, int finetune) {
  auto period = [](int k) {
    return static_cast<int>(13.375 * maths::exp2(static_cast<double>(132 - k) * static_cast<double>(0.0833333358f)));
  };
  int base = period(note);
  if (finetune >= 0 || note == 0) return base - (base - period(note + 1)) * finetune / 128;
  return base + (period(note - 1) - base) * (-finetune) / 128;
}

int XmReplay::notePeriodOf(int note, int finetune) const {
  if (playing.linearFrequencies()) return 7680 - note * 64 - finetune / 2;
  return amigaPeriod(note, finetune);
}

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
  if ((channel.waveControl & 0x0F) < 4) channel.vibratoPos = 0;
  if ((channel.waveControl >> 4) < 4) channel.tremoloPos = 0;
  channel.tremorCount = 0;
  channel.flags |= updateVolume | updatePan;
}

void XmReplay::stepEnvelope(EnvelopeState& envelope, const std::array<EnvelopePoint, 12>& points, int count,
                            int sustain, int loopStart, int loopEnd, int type, std::uint8_t updateBit,
                            XmChannel& channel) {
  // The loader keeps count <= 12 and the sustain and loop indices below count.
  if (envelope.point < count && envelope.tick == points[static_cast<std::size_t>(envelope.point)].x) {
    if ((type & 4) && envelope.point == loopEnd) {
      envelope.point = loopStart;
      envelope.tick = points[static_cast<std::size_t>(loopStart)].x;
    }
    const EnvelopePoint& here = points[static_cast<std::size_t>(envelope.point)];
    if (envelope.point == count - 1) {
      envelope.output = here.y;
      envelope.done = 1;
      channel.flags |= updateBit;
      return;
    }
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
    envelope.step = dx != 0 ? wrapTo32((static_cast<std::int64_t>(next.y) - here.y) * 65536 / dx) : 0;
    envelope.value = wrapTo32(static_cast<std::int64_t>(here.y) * 65536);
    envelope.point += 1;
  } else if (envelope.point < count) {
    envelope.value = wrappingAdd(envelope.value, envelope.step);
  }
  envelope.output = envelope.value >> 16;
  // Points out of order never arrive and let the value run away: the volume
  // envelope's output stays in its 0..64 range (ordered points never leave
  // it); the panning is limited where the envelope is applied.
  if (updateBit == updateVolume) envelope.output = clampInt(envelope.output, 0, 64);
  envelope.tick += 1;
  channel.flags |= updateBit;
}

void XmReplay::applyAutoVibrato(XmChannel& channel, const XmInstrument& instrument) {
  const int p = channel.autoVibratoPos;
  int w = 0;
  switch (instrument.autoVibratoType) {
    case 0:
      w = p >= 0 && p < 256 ? sineTables().autoVibrato[static_cast<std::size_t>(p)] : autoVibratoSine(p);
      break;
    case 1: w = p < 128 ? 64 : -64; break;
    case 2: w = (128 - ((p + 128) % 256)) >> 1; break;
    case 3: w = (128 - ((384 - p) % 256)) >> 1; break;
    default: w = 0; break;  // unknown waveforms play without vibrato
  }
  w *= instrument.autoVibratoDepth;
  if (instrument.autoVibratoSweep != 0) w = (channel.autoVibratoTicks * w) / instrument.autoVibratoSweep;
  channel.periodDelta += w >> 6;
  channel.autoVibratoTicks = std::min<int>(channel.autoVibratoTicks + 1, instrument.autoVibratoSweep);
  channel.autoVibratoPos += instrument.autoVibratoRate;
  if (channel.autoVibratoPos > 255) channel.autoVibratoPos -= 256;
  channel.flags |= updateFrequency;
}

void XmReplay::updateVoice(XmChannel& channel, const XmSample& sample) {
  VoiceSlot* voice = &voices.slot(channel.voice);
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
    if (voice->startOffset >= sample.loopEnd()) voice->startOffset = 0;
    voice->position = voice->startOffset;
    voice->fraction = 0;
    voice->direction = 1;
    voice->startOffset = 0;
    voice->levelLeft = voice->levelRight = 0;
    voice->rampFramesLeft = 0;
  }

  if (channel.flags & updateVolume) {
    std::int64_t product = static_cast<std::int64_t>(channel.volume + channel.volumeDelta) *
                           clampInt(channel.volumeEnv.output, 0, 64) * channel.fadeout * playing.globalVolume * 255;
    int volume = static_cast<int>(product >> 35);  // floor: the product is never negative
    if (volume < 0) volume = 0;
    voice->volume = volume;
    voice->targetLeft = voice->pan * volume / 255;
    voice->targetRight = (255 - voice->pan) * volume / 255;
  }

  if (channel.flags & updatePan) {
    // Any envelope output and any channel panning (the volume column moves it
    // without limit) give a panning of 0..255; 64 bits hold every product.
    const std::int64_t centred = channel.pan;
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
      frequency = linearFrequency(4608 - channel.period + channel.periodDelta);
    } else {
      frequency = static_cast<double>(14317056 / (channel.period + channel.periodDelta));
    }
    // Periods far out of range (runaway slides, odd notes) are held to what
    // 32-bit arithmetic can step through.
    if (!(frequency < 2147483647.0)) frequency = 2147483647.0;
    std::uint64_t rate = static_cast<std::uint64_t>(voices.rate());
    std::uint64_t f = frequency < 100.0 ? 100 : static_cast<std::uint64_t>(frequency);
    voice->stepInteger = static_cast<std::uint32_t>(f / rate);
    voice->stepFraction = static_cast<std::uint32_t>(((f % rate) << 32) / rate);
  }
}

// ---------------------------------------------------------------------------
// Volume column and effects.

void XmReplay::volumeColumnRow(XmChannel& channel, std::uint8_t v) {
  const int x = v & 15;
  if (v >= 0x10 && v <= 0x50) {
    channel.volume = v - 16;
    channel.flags |= updateVolume;
    return;
  }
  switch (v >> 4) {
    case 0x6: case 0x8:
      channel.volume = std::max(0, channel.volume - x);
      channel.flags |= updateVolume;
      break;
    case 0x7: case 0x9:
      channel.volume = std::min(64, channel.volume + x);
      channel.flags |= updateVolume;
      break;
    case 0xA: channel.vibratoSpeed = static_cast<std::uint8_t>(x); break;
    case 0xB: channel.vibratoDepth = static_cast<std::uint8_t>(x); break;
    case 0xC:
      channel.pan = x * 16;
      channel.flags |= updatePan;
      break;
    case 0xD:
      channel.pan -= x;
      channel.flags |= updatePan;
      break;
    case 0xE:
      channel.pan += x;
      channel.flags |= updatePan;
      break;
    case 0xF:
      if (x != 0) channel.portaSpeed = static_cast<std::uint8_t>(x * 16);
      channel.portaTarget = channel.notePeriod;
      channel.flags &= static_cast<std::uint8_t>(~startNote);
      break;
    default: break;
  }
}

void XmReplay::volumeColumnTick(XmChannel& channel, std::uint8_t v) {
  const int x = v & 15;
  switch (v >> 4) {
    case 0x6:
      channel.volume = std::max(0, channel.volume - x);
      channel.flags |= updateVolume;
      break;
    case 0x7:
      channel.volume = std::min(64, channel.volume + x);
      channel.flags |= updateVolume;
      break;
    case 0xB:
      channel.vibratoDepth = static_cast<std::uint8_t>(x);
      vibrato(channel);
      advanceVibrato(channel);
      break;
    case 0xD:
      channel.pan -= x;
      channel.flags |= updatePan;
      break;
    case 0xE:
      channel.pan += x;
      channel.flags |= updatePan;
      break;
    case 0xF: tonePortamento(channel); break;
    default: break;
  }
}


void XmReplay::effectRow(XmChannel& channel, const XmCell& cell, const Lookup& lookup) {
  XmSong& song = playing;
  const int param = cell.param;
  const int px = param >> 4;
  const int py = param & 15;
  switch (cell.effect) {
    case 1:
      if (param) channel.portaUpMemory = static_cast<std::uint8_t>(param);
      break;
    case 2:
      if (param) channel.portaDownMemory = static_cast<std::uint8_t>(param);
      break;
    case 3:
      if (param) channel.portaSpeed = static_cast<std::uint8_t>(param);
      channel.portaTarget = channel.notePeriod;
      channel.flags &= static_cast<std::uint8_t>(~(startNote | updateFrequency));
      break;
    case 4:
      if (px) channel.vibratoSpeed = static_cast<std::uint8_t>(px);
      if (py) channel.vibratoDepth = static_cast<std::uint8_t>(py);
      vibrato(channel);
      break;
    case 5:
      channel.portaTarget = channel.notePeriod;
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      channel.flags &= static_cast<std::uint8_t>(~(startNote | updateFrequency));
      break;
    case 6:
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      vibrato(channel);
      break;
    case 7:
      if (px) channel.tremoloSpeed = static_cast<std::uint8_t>(px);
      if (py) channel.tremoloDepth = static_cast<std::uint8_t>(py);
      break;
    case 8:
      channel.pan = param;
      channel.flags |= updatePan;
      break;
    case 9: {
      if (param) channel.sampleOffsetMemory = param;
      std::uint32_t offset = static_cast<std::uint32_t>(channel.sampleOffsetMemory) * 256;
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
    case 10:
      if (param) channel.volumeSlideMemory = static_cast<std::uint8_t>(param);
      break;
    case 11:
      song.nextRow = 0;
      song.nextOrder = param < song.songLength ? param : 0;
      jumpInRow = true;
      break;
    case 12:
      channel.volume = param;
      channel.flags |= updateVolume;
      break;
    case 13:
      song.nextRow = px * 10 + py;
      if (song.nextRow > 63) song.nextRow = 0;
      if (!jumpInRow) song.nextOrder = song.order + 1;
      if (song.nextOrder >= song.songLength) song.nextOrder = 0;
      break;
    case 14:
      switch (px) {
        case 1:
          if (py) channel.finePortaUpMemory = static_cast<std::uint8_t>(py);
          channel.period -= channel.finePortaUpMemory * 4;
          break;
        case 2:
          if (py) channel.finePortaDownMemory = static_cast<std::uint8_t>(py);
          channel.period += channel.finePortaDownMemory * 4;
          break;
        case 4: channel.waveControl = static_cast<std::uint8_t>((channel.waveControl & 0xF0) | py); break;
        case 5:
          // The shared empty sample is never written.
          if (lookup.sample != &emptySample) lookup.sample->finetune = static_cast<std::int8_t>(py);
          break;
        case 6:
          if (py == 0) {
            channel.loopRow = song.row;
          } else {
            if (channel.loopCount == 0) channel.loopCount = py;
            else channel.loopCount -= 1;
            // A loop row this pattern does not have (marked in a longer one)
            // loops from row 0.
            if (channel.loopCount != 0) song.row = (channel.loopRow < rowPattern->rows ? channel.loopRow : 0) - 1;
          }
          break;
        case 7: channel.waveControl = static_cast<std::uint8_t>((channel.waveControl & 0x0F) | (py << 4)); break;
        case 8:
          channel.pan = py * 16;
          channel.flags |= updatePan;
          break;
        case 0xA:
          if (py) channel.fineVolumeMemory = static_cast<std::uint8_t>(py);
          channel.volume = std::min(64, channel.volume + channel.fineVolumeMemory);
          channel.flags |= updateVolume;
          break;
        case 0xB:
          if (py) channel.fineVolumeMemory = static_cast<std::uint8_t>(py);
          channel.volume = std::max(0, channel.volume - channel.fineVolumeMemory);
          channel.flags |= updateVolume;
          break;
        case 0xD:
          channel.volume = channel.rowStartVolume;
          channel.period = channel.rowStartPeriod;
          channel.pan = channel.rowStartPan;
          channel.flags &= 0xF0;
          break;
        case 0xE: song.patternDelayTicks = song.speed * py; break;
        default: break;
      }
      break;
    case 15:
      if (param < 32) song.speed = param;
      else setBpm(param);
      break;
    case 16:
      song.globalVolume = std::min(param, 64);
      channel.flags |= updateVolume;
      break;
    case 17:
      if (param) song.globalVolumeSlideMemory = static_cast<std::uint8_t>(param);
      break;
    case 21:
      if (lookup.instrument->volumeType & 1) setEnvelopePosition(channel, *lookup.instrument, param);
      break;
    case 25:
      if (param) {
        channel.panSlideMemory = static_cast<std::uint8_t>(param);
        channel.flags |= updatePan;
      }
      break;
    case 27:
      if (param) {
        channel.retrigVolumeOp = static_cast<std::uint8_t>(px);
        channel.retrigInterval = static_cast<std::uint8_t>(py);
      }
      break;
    case 29:
      if (param) {
        channel.tremorOn = static_cast<std::uint8_t>(px + 1);
        channel.tremorOff = static_cast<std::uint8_t>(py + 1);
      }
      tremor(channel);
      break;
    case 33:
      if (px == 1) {
        if (py) channel.extraFinePortaUpMemory = static_cast<std::uint8_t>(py);
        channel.period -= channel.extraFinePortaUpMemory;
      } else if (px == 2) {
        if (py) channel.extraFinePortaDownMemory = static_cast<std::uint8_t>(py);
        channel.period += channel.extraFinePortaDownMemory;
      }
      break;
    default: break;
  }
}

void XmReplay::effectTick(XmChannel& channel, const XmCell& cell, const Lookup& lookup) {
  XmSong& song = playing;
  const int param = cell.param;
  const int px = param >> 4;
  const int py = param & 15;
  switch (cell.effect) {
    case 0:
      if (param) {
        int phase = song.tick % 3;
        int offset = phase == 0 ? 0 : (phase == 1 ? px : py);
        if (song.linearFrequencies()) {
          channel.periodDelta = offset * 64;
        } else {
          int finetune = lookup.sample->finetune;
          channel.periodDelta = amigaPeriod(channel.realNote + offset, finetune) - amigaPeriod(channel.realNote, finetune);
        }
        channel.flags |= updateFrequency;
      }
      break;
    case 1:
      channel.period -= channel.portaUpMemory * 4;
      if (channel.period < 56) channel.period = 56;
      channel.flags |= updateFrequency;
      break;
    case 2:
      channel.period += channel.portaDownMemory * 4;
      channel.flags |= updateFrequency;
      break;
    case 3:
      channel.periodDelta = 0;
      tonePortamento(channel);
      break;
    case 4:
      vibrato(channel);
      advanceVibrato(channel);
      break;
    case 5:
      channel.periodDelta = 0;
      tonePortamento(channel);
      volumeSlide(channel);
      break;
    case 6:
      vibrato(channel);
      advanceVibrato(channel);
      volumeSlide(channel);
      break;
    case 7: tremolo(channel); break;
    case 10: volumeSlide(channel); break;
    case 14:
      switch (px) {
        case 9:
          if (py && song.tick % py == 0) channel.flags |= startNote | updateFrequency | updateVolume;
          break;
        case 0xC:
          if (song.tick == py) {
            channel.volume = 0;
            channel.flags |= updateVolume;
          }
          break;
        case 0xD:
          if (song.tick == py) {
            resetChannelForNote(channel, *lookup.sample);
            channel.period = channel.notePeriod;
            channel.flags |= updateFrequency;
            if (cell.volume != 0) volumeColumnRow(channel, cell.volume);
            channel.flags |= startNote;
          } else {
            channel.flags &= 0xF0;
          }
          break;
        default: break;
      }
      break;
    case 17: {
      int m = song.globalVolumeSlideMemory;
      if (m >> 4) song.globalVolume = std::min(64, song.globalVolume + (m >> 4));
      else if (m & 15) song.globalVolume = std::max(0, song.globalVolume - (m & 15));
      break;
    }
    case 25: {
      int m = channel.panSlideMemory;
      if (m >> 4) channel.pan = std::min(255, channel.pan + (m >> 4));
      else if (m & 15) channel.pan = std::max(0, channel.pan - (m & 15));
      channel.flags |= updatePan;
      break;
    }
    case 27:
      if (channel.retrigInterval != 0 && song.tick % channel.retrigInterval == 0) {
        int volume = channel.volume;
        switch (channel.retrigVolumeOp) {
          case 1: volume -= 1; break;
          case 2: volume -= 2; break;
          case 3: volume -= 4; break;
          case 4: volume -= 8; break;
          case 5: volume -= 16; break;
          case 6: volume = volume * 2 / 3; break;
          case 7: volume >>= 1; break;
          case 9: volume += 1; break;
          case 10: volume += 2; break;
          case 11: volume += 4; break;
          case 12: volume += 8; break;
          case 13: volume += 16; break;
          case 14: volume = volume * 3 / 2; break;
          case 15: volume *= 2; break;
          default: break;
        }
        if (channel.retrigVolumeOp != 0) {
          channel.volume = clampInt(volume, 0, 64);
          channel.flags |= updateVolume;
        }
        channel.flags |= startNote;
      }
      break;
    case 29: tremor(channel); break;
    default: break;
  }
}

void XmReplay::tonePortamento(XmChannel& channel) {
  if (channel.period < channel.portaTarget) {
    channel.period = std::min(channel.portaTarget, channel.period + channel.portaSpeed * 4);
  } else if (channel.period > channel.portaTarget) {
    channel.period = std::max(channel.portaTarget, channel.period - channel.portaSpeed * 4);
  }
  channel.flags |= updateFrequency;
}

void XmReplay::vibrato(XmChannel& channel) {
  int w = waveform(channel.waveControl & 3, channel.vibratoPos);
  int depth = ((channel.vibratoDepth * w) >> 5) & ~3;
  channel.periodDelta = channel.vibratoPos >= 0 ? -depth : depth;
  channel.flags |= updateFrequency;
}

void XmReplay::tremolo(XmChannel& channel) {
  // Waveform 3 is a square, as for vibrato.
  int w = waveform((channel.waveControl >> 4) & 3, channel.tremoloPos);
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
  if (channel.tremorCount >= channel.tremorOn) channel.volumeDelta = -channel.volume;
  channel.tremorCount = static_cast<std::uint8_t>(channel.tremorCount + 1);
  if (channel.tremorCount >= channel.tremorOn + channel.tremorOff) channel.tremorCount = 0;
  channel.flags |= updateVolume;
}

void XmReplay::volumeSlide(XmChannel& channel) {
  int m = channel.volumeSlideMemory;
  if (m >> 4) channel.volume = std::min(64, channel.volume + (m >> 4));
  else if (m & 15) channel.volume = std::max(0, channel.volume - (m & 15));
  channel.flags |= updateVolume;
}

void XmReplay::setEnvelopePosition(XmChannel& channel, const XmInstrument& instrument, int position) {
  const int count = instrument.volumePointCount;
  const auto& points = instrument.volumeEnvelope;
  EnvelopeState& envelope = channel.volumeEnv;
  int k = 0;
  // Stops at the last point at the latest, so no point past the count is read.
  while (k < count - 1 && position > points[static_cast<std::size_t>(k + 1)].x) k += 1;
  if (k >= count - 1) {
    envelope.output = points[static_cast<std::size_t>(count - 1)].y;
    envelope.done = 1;
    return;
  }
  const EnvelopePoint& here = points[static_cast<std::size_t>(k)];
  const EnvelopePoint& next = points[static_cast<std::size_t>(k + 1)];
  envelope.done = 0;
  envelope.tick = position;
  int dx = next.x - here.x;
  envelope.step = dx != 0 ? ((next.y - here.y) * 65536) / dx : 0;
  envelope.point = k + 1;
  envelope.value = static_cast<int>(static_cast<std::int64_t>(here.y) * 65536 +
                                    static_cast<std::int64_t>(position - here.x) * envelope.step);
  envelope.output = clampInt(envelope.value >> 16, 0, 64);
}
