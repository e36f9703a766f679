/*
 * Turns a parsed score into an in-memory tracker module, then serialises that module as
 * little-endian XM bytes. buildModule renders each instrument recipe to a sample. It then expands
 * each order entry into a full pattern by copying lane parts into their channel ranges, and
 * identical patterns are shared through the order list. encodeXm walks the finished Module in a
 * fixed sequence: the song header with its order table, the packed patterns, then each instrument
 * header followed by its single delta-coded sample.
 */
#include "songgen/module.h"

#include <algorithm>

#include "songgen/synth.h"

namespace songgen {

bool buildModule(const Score& score, Module& module, std::string& error) {
  // Resetting first means a failed build leaves only the instruments converted before the failing
  // one, never data from an earlier call.
  module = Module{};
  module.name = score.title;
  for (const auto& recipe : score.instruments) {
    RenderedSample rendered;
    // The only failure reported is an unknown synth; the recipe's line number goes into the
    // message so the score can be corrected.
    if (!renderInstrument(recipe, rendered)) {
      error = "line " + std::to_string(recipe.line) + ": unknown synth '" + recipe.synth + "'";
      return false;
    }
    ModuleInstrument instrument;
    instrument.name = recipe.name;
    instrument.volumeEnvelope = recipe.volumeEnvelope;
    instrument.panEnvelope = recipe.panEnvelope;
    instrument.vibratoType = recipe.vibratoType;
    instrument.vibratoSweep = recipe.vibratoSweep;
    instrument.vibratoDepth = recipe.vibratoDepth;
    instrument.vibratoRate = recipe.vibratoRate;
    instrument.fadeout = recipe.fadeout;
    ModuleSample& sample = instrument.sample;
    sample.name = recipe.synth + " " + recipe.waveform;
    sample.data = quantise(rendered.frames, recipe.bits);
    sample.bits = recipe.bits;
    sample.loop = rendered.loop;
    sample.loopStart = rendered.loopStart;
    sample.loopLength = rendered.loopLength;
    sample.volume = recipe.volume;
    sample.pan = recipe.pan;
    sample.relativeNote = rendered.relativeNote;
    sample.finetune = rendered.finetune;
    // Instruments keep score order, which is what lets instrumentNumber use index + 1 as the XM
    // instrument number.
    module.instruments.push_back(std::move(instrument));
  }

  // Returns the 1-based position of the first instrument with this name, or 0 (no instrument) when
  // none matches.
  auto instrumentNumber = [&](const std::string& name) {
    for (std::size_t k = 0; k < score.instruments.size(); ++k) {
      if (score.instruments[k].name == name) return static_cast<std::uint8_t>(k + 1);
    }
    return std::uint8_t{0};
  };

  for (const auto& placements : score.orders) {
    ModulePattern pattern;
    // Every pattern is PATTERN_ROWS by CHANNELS even where no lane is placed, so unplaced channels
    // stay empty cells.
    pattern.cells.assign(static_cast<std::size_t>(PATTERN_ROWS) * CHANNELS, ModuleCell{});
    for (const auto& lane : score.lanes) {
      auto placed = placements.find(lane.name);
      if (placed == placements.end()) continue;
      // at() throws if a placement names a part the score lacks.
      const Part& part = score.parts.at(placed->second.part);
      for (int row = 0; row < PATTERN_ROWS; ++row) {
        // Parts shorter than the pattern repeat: a 16-row part fills rows 16 to 31 again from its
        // row 0.
        const auto& source = part.cells[row % part.rows];
        for (int channel = 0; channel < part.channels; ++channel) {
          const Cell& cell = source[channel];
          ModuleCell& target = pattern.cells[static_cast<std::size_t>(row) * CHANNELS + lane.firstChannel + channel];
          // Only real notes 1 to 96 are transposed; 0 (no note) and other codes pass through
          // unchanged.
          target.note = static_cast<std::uint8_t>(
              cell.note >= 1 && cell.note <= 96 ? cell.note + placed->second.transpose : cell.note);
          target.instrument = cell.instrument.empty() ? 0 : instrumentNumber(cell.instrument);
          target.volume = static_cast<std::uint8_t>(cell.volume);
          target.effect = static_cast<std::uint8_t>(cell.effect);
          target.param = static_cast<std::uint8_t>(cell.param);
        }
      }
    }
    // Needs ModulePattern equality; a repeated arrangement adds only an order entry that points at
    // the earlier pattern index.
    auto same = std::find(module.patterns.begin(), module.patterns.end(), pattern);
    if (same == module.patterns.end()) {
      module.orders.push_back(static_cast<std::uint8_t>(module.patterns.size()));
      module.patterns.push_back(std::move(pattern));
    } else {
      module.orders.push_back(static_cast<std::uint8_t>(same - module.patterns.begin()));
    }
  }
  return true;
}

namespace {

// Appends integers least significant byte first, as XM requires.
class ByteWriter {
 public:
  void u8(int value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
  void u16(int value) {
    u8(value & 0xFF);
    u8((value >> 8) & 0xFF);
  }
  void u32(std::uint32_t value) {
    u16(static_cast<int>(value & 0xFFFF));
    u16(static_cast<int>(value >> 16));
  }
  // Pads with zero bytes up to width, or cuts longer strings to width.
  void text(const std::string& value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) u8(i < value.size() ? value[i] : 0);
  }
  void zeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
  std::vector<std::uint8_t> bytes;
};

// Always writes exactly 12 points (48 bytes); points past 12 are dropped and missing ones are
// zero.
void writeEnvelope(ByteWriter& out, const Envelope& envelope) {
  for (std::size_t k = 0; k < 12; ++k) {
    if (k < envelope.points.size()) {
      out.u16(envelope.points[k].x);
      out.u16(envelope.points[k].y);
    } else {
      out.u16(0);
      out.u16(0);
    }
  }
}

// Fewer than 2 points disables the envelope; otherwise bit 1 is on, bit 2 sustain and bit 4 loop,
// so sustain 2 with loopStart -1 gives 3.
int envelopeType(const Envelope& envelope) {
  if (envelope.points.size() < 2) return 0;
  return 1 | (envelope.sustain >= 0 ? 2 : 0) | (envelope.loopStart >= 0 ? 4 : 0);
}

}  // namespace

std::vector<std::uint8_t> encodeXm(const Module& module) {
  ByteWriter out;
  out.text("Extended Module: ", 17);
  out.text(module.name, 20);
  out.u8(0x1A);
  out.text("trance-energy songgen", 20);
  out.u16(0x0104);
  out.u32(276);  // header size, counted from this field: 20 bytes + the order table
  out.u16(static_cast<int>(module.orders.size()));
  out.u16(module.restartPosition);
  out.u16(module.channels);
  out.u16(static_cast<int>(module.patterns.size()));
  out.u16(static_cast<int>(module.instruments.size()));
  out.u16(module.linearFrequencies ? 1 : 0);
  out.u16(module.speed);
  out.u16(module.bpm);
  // The table is fixed at 256 bytes; order entries past 256 are not written, though the count
  // above still includes them.
  for (std::size_t k = 0; k < 256; ++k) out.u8(k < module.orders.size() ? module.orders[k] : 0);

  for (const auto& pattern : module.patterns) {
    ByteWriter packed;
    for (const auto& cell : pattern.cells) {
      // Each bit marks a non-zero field; a field that is zero is simply left out.
      int mask = (cell.note ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume ? 4 : 0) |
                 (cell.effect ? 8 : 0) | (cell.param ? 16 : 0);
      // With all five fields present the cell is written raw, with no flag byte, which is shorter.
      if (mask == 31) {
        packed.u8(cell.note);
        packed.u8(cell.instrument);
        packed.u8(cell.volume);
        packed.u8(cell.effect);
        packed.u8(cell.param);
        continue;
      }
      // Example: a note 49 with instrument 2 only gives mask 3 and the bytes 0x83, 49, 2; an empty
      // cell is the single byte 0x80.
      packed.u8(0x80 | mask);
      if (cell.note) packed.u8(cell.note);
      if (cell.instrument) packed.u8(cell.instrument);
      if (cell.volume) packed.u8(cell.volume);
      if (cell.effect) packed.u8(cell.effect);
      if (cell.param) packed.u8(cell.param);
    }
    // Pattern header: its length 9, packing type 0, the row count and the packed data size.
    out.u32(9);
    out.u8(0);
    out.u16(pattern.rows);
    out.u16(static_cast<int>(packed.bytes.size()));
    out.bytes.insert(out.bytes.end(), packed.bytes.begin(), packed.bytes.end());
  }

  for (const auto& instrument : module.instruments) {
    const ModuleSample& sample = instrument.sample;
    // Header size 263, name, type, one sample and a 40-byte sample header follow.
    out.u32(263);
    out.text(instrument.name, 22);
    out.u8(0);
    out.u16(1);
    out.u32(40);
    out.zeros(96);  // every note plays sample 0
    writeEnvelope(out, instrument.volumeEnvelope);
    writeEnvelope(out, instrument.panEnvelope);
    out.u8(static_cast<int>(instrument.volumeEnvelope.points.size()));
    out.u8(static_cast<int>(instrument.panEnvelope.points.size()));
    // Negative indices mean unused; the type bits from envelopeType already say so, so 0 is
    // written.
    out.u8(std::max(instrument.volumeEnvelope.sustain, 0));
    out.u8(std::max(instrument.volumeEnvelope.loopStart, 0));
    out.u8(std::max(instrument.volumeEnvelope.loopEnd, 0));
    out.u8(std::max(instrument.panEnvelope.sustain, 0));
    out.u8(std::max(instrument.panEnvelope.loopStart, 0));
    out.u8(std::max(instrument.panEnvelope.loopEnd, 0));
    out.u8(envelopeType(instrument.volumeEnvelope));
    out.u8(envelopeType(instrument.panEnvelope));
    out.u8(instrument.vibratoType);
    out.u8(instrument.vibratoSweep);
    out.u8(instrument.vibratoDepth);
    out.u8(instrument.vibratoRate);
    out.u16(instrument.fadeout);
    out.zeros(2 + 20);  // reserved, up to the 263-byte header

    // Loop offsets and the length are stored in bytes, so 16-bit samples double every frame count.
    std::uint32_t bytesPerFrame = sample.bits == 16 ? 2 : 1;
    out.u32(static_cast<std::uint32_t>(sample.data.size()) * bytesPerFrame);
    out.u32(sample.loopStart * bytesPerFrame);
    out.u32(sample.loopLength * bytesPerFrame);
    out.u8(sample.volume);
    // Finetune and relative note are signed and written as two's-complement bytes.
    out.u8(sample.finetune & 0xFF);
    // Loop kind goes in the low bits, and bit 16 marks 16-bit data.
    int type = sample.loop == LoopMode::forward ? 1 : sample.loop == LoopMode::pingPong ? 2 : 0;
    out.u8(type | (sample.bits == 16 ? 16 : 0));
    out.u8(sample.pan);
    out.u8(sample.relativeNote & 0xFF);
    out.u8(0);
    out.text(sample.name, 22);

    int previous = 0;
    for (std::int16_t value : sample.data) {  // delta encoding, wrapping at the sample width
      // Example at 8 bits: values 5 and 3 are written as 5 and 0xFE (-2); at 16 bits, 100 then 90
      // gives 100 and 0xFFF6.
      int delta = value - previous;
      previous = value;
      if (sample.bits == 16) {
        out.u16(delta & 0xFFFF);
      } else {
        out.u8(delta & 0xFF);
      }
    }
  }
  return out.bytes;
}

}  // namespace songgen
