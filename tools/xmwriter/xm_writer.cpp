/*
 * Serializes a Song into XM bytes held in memory, which saveXm then writes to a file. ByteWriter
 * appends little-endian fields in file order. The pattern packed size and the instrument padding
 * depend on bytes already written, so those are fixed up after the data. Patterns come first, then
 * each instrument's header, then its sample headers, then its delta-coded sample data.
 */
#include "xmwriter/xm_writer.h"

#include <algorithm>
#include <fstream>

namespace xmwriter {

namespace {

class ByteWriter {
 public:
  void u8(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
  void u16(unsigned value) {
    u8(value & 0xFF);
    u8((value >> 8) & 0xFF);
  }
  void u32(std::uint32_t value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  }
  // Pads with zero bytes or cuts `value` so that exactly `size` bytes are written.
  void text(const std::string& value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) u8(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
  }
  // Overwrites two bytes already written; `at + 1` must lie inside `bytes`.
  void patch16(std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  std::vector<std::uint8_t> bytes;
};

void writeCell(ByteWriter& out, const Cell& cell, Pattern::Storage storage) {
  if (storage == Pattern::Storage::Plain) {
    out.u8(cell.note);
    out.u8(cell.instrument);
    out.u8(cell.volume);
    out.u8(cell.effect);
    out.u8(cell.param);
    return;
  }
  // Zero fields count as absent, so an all-zero cell packs to the single byte 0x80.
  unsigned mask = (cell.note ? 1u : 0u) | (cell.instrument ? 2u : 0u) | (cell.volume ? 4u : 0u) |
                  (cell.effect ? 8u : 0u) | (cell.param ? 16u : 0u);
  // Plain form takes 5 bytes here, while packed would take 6 (mask byte plus five).
  if (mask == 0x1F) {  // all five present: plain form is as short
    writeCell(out, cell, Pattern::Storage::Plain);
    return;
  }
  out.u8(0x80 | mask);
  if (cell.note) out.u8(cell.note);
  if (cell.instrument) out.u8(cell.instrument);
  if (cell.volume) out.u8(cell.volume);
  if (cell.effect) out.u8(cell.effect);
  if (cell.param) out.u8(cell.param);
}

void writeEnvelopePoints(ByteWriter& out, const Envelope& envelope) {
  // Always writes exactly 12 points (48 bytes): extra points are dropped and missing ones are
  // zeros.
  for (std::size_t i = 0; i < 12; ++i) {
    EnvelopePoint point = i < envelope.points.size() ? envelope.points[i] : EnvelopePoint{};
    out.u16(point.tick);
    out.u16(point.value);
  }
}

unsigned envelopeType(const Envelope& envelope) {
  return (envelope.enabled ? 1u : 0u) | (envelope.sustain ? 2u : 0u) | (envelope.loop ? 4u : 0u);
}

}  // namespace

// Row-major index: row 2, channel 1 of 4 channels gives 9, so cells grow to 10. A later growth can
// invalidate the returned reference.
Cell& Pattern::at(int row, int channel, int channels) {
  std::size_t index =
      static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
  if (cells.size() <= index) cells.resize(index + 1);
  return cells[index];
}

std::vector<std::uint8_t> writeXm(const Song& song) {
  ByteWriter out;
  out.text("Extended Module: ", 17);
  out.text(song.name, 20);
  out.u8(0x1A);
  out.text(song.trackerName, 20);
  out.u16(0x0104);
  // The header size is counted from offset 60: twenty bytes of fields plus the 256-byte order
  // table, ending at offset 336.
  out.u32(276);
  out.u16(static_cast<unsigned>(song.orders.size()));
  out.u16(song.restartPosition);
  out.u16(static_cast<unsigned>(song.channels));
  out.u16(static_cast<unsigned>(song.patterns.size()));
  out.u16(static_cast<unsigned>(song.instruments.size()));
  out.u16(song.linearFrequencies ? 1 : 0);
  out.u16(song.speed);
  out.u16(song.bpm);
  // The order table always fills 256 bytes; orders past 256 are dropped and unused slots are 0.
  for (std::size_t i = 0; i < 256; ++i) out.u8(i < song.orders.size() ? song.orders[i] : 0);

  for (const Pattern& pattern : song.patterns) {
    out.u32(9);
    out.u8(0);
    out.u16(static_cast<unsigned>(pattern.rows));
    // The packed size is written as 0 and patched once the cells are written. An Empty pattern
    // keeps the 0 and has no data.
    std::size_t sizeAt = out.bytes.size();
    out.u16(0);
    if (pattern.storage == Pattern::Storage::Empty) continue;
    std::size_t start = out.bytes.size();
    std::size_t count = static_cast<std::size_t>(pattern.rows) * static_cast<std::size_t>(song.channels);
    for (std::size_t i = 0; i < count; ++i)
      writeCell(out, i < pattern.cells.size() ? pattern.cells[i] : Cell{}, pattern.storage);
    out.patch16(sizeAt, static_cast<unsigned>(out.bytes.size() - start));
  }

  for (const Instrument& instrument : song.instruments) {
    const std::size_t start = out.bytes.size();
    out.u32(263);
    out.text(instrument.name, 22);
    out.u8(0);
    out.u16(static_cast<unsigned>(instrument.samples.size()));
    out.u32(40);
    for (std::uint8_t slot : instrument.sampleMap) out.u8(slot);
    writeEnvelopePoints(out, instrument.volumeEnvelope);
    writeEnvelopePoints(out, instrument.panEnvelope);
    out.u8(static_cast<unsigned>(std::min<std::size_t>(instrument.volumeEnvelope.points.size(), 255)));
    out.u8(static_cast<unsigned>(std::min<std::size_t>(instrument.panEnvelope.points.size(), 255)));
    out.u8(instrument.volumeEnvelope.sustainPoint);
    out.u8(instrument.volumeEnvelope.loopStart);
    out.u8(instrument.volumeEnvelope.loopEnd);
    out.u8(instrument.panEnvelope.sustainPoint);
    out.u8(instrument.panEnvelope.loopStart);
    out.u8(instrument.panEnvelope.loopEnd);
    out.u8(envelopeType(instrument.volumeEnvelope));
    out.u8(envelopeType(instrument.panEnvelope));
    out.u8(instrument.vibratoType);
    out.u8(instrument.vibratoSweep);
    out.u8(instrument.vibratoDepth);
    out.u8(instrument.vibratoRate);
    out.u16(instrument.fadeout);
    while (out.bytes.size() < start + 263) out.u8(0);  // reserved

    for (const Sample& sample : instrument.samples) {
      std::uint32_t width = sample.sixteenBit ? 2 : 1;
      // Lengths and loop points are in bytes, so 16-bit samples double the frame counts.
      out.u32(static_cast<std::uint32_t>(sample.frames.size()) * width);
      out.u32(sample.loopStart * width);
      out.u32(sample.loopLength * width);
      out.u8(sample.volume);
      out.u8(static_cast<std::uint8_t>(sample.finetune));
      out.u8(static_cast<unsigned>(sample.loop) | (sample.sixteenBit ? 16u : 0u));
      out.u8(sample.panning);
      out.u8(static_cast<std::uint8_t>(sample.relativeNote));
      out.u8(0);
      out.text(sample.name, 22);
    }
    // All sample headers of an instrument come before any of its sample data.
    for (const Sample& sample : instrument.samples) {
      int previous = 0;
      for (int value : sample.frames) {
        // Each frame is stored as its difference from the previous one, starting from 0 and
        // wrapped to 8 or 16 bits. For example, 10, 12, 5 gives 10, 2, -7 (0xF9).
        int delta = value - previous;
        previous = value;
        if (sample.sixteenBit)
          out.u16(static_cast<unsigned>(delta) & 0xFFFF);
        else
          out.u8(static_cast<unsigned>(delta) & 0xFF);
      }
    }
  }
  return out.bytes;
}

bool saveXm(const Song& song, const std::string& path) {
  std::vector<std::uint8_t> bytes = writeXm(song);
  // The whole module is built before the file is opened, and any existing file is truncated.
  std::ofstream file(path, std::ios::binary);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// The zero-filled sampleMap sends every note to sample 0. The name is copied before the sample is
// moved.
Instrument singleSampleInstrument(Sample sample) {
  Instrument instrument;
  instrument.name = sample.name;
  instrument.samples.push_back(std::move(sample));
  return instrument;
}

}  // namespace xmwriter
