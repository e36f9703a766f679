/*
 * Parses XM bytes into an XmView in file order: the fixed header, the order table, each pattern
 * unpacked into cells, then each instrument with its sample headers followed by its delta-coded
 * sample data. Every read goes through Cursor, which returns 0 and clears a sticky good flag once
 * it runs past the end. Parsing therefore keeps going, and the flag is checked after the header,
 * after each pattern and after each instrument. Where each part starts is set by sizes stored in
 * the file: the header size, the pattern header length, the instrument size and the sample header
 * size.
 */
#include "xm_reader.h"

namespace contenttest {

namespace {

// Little-endian reader over the span; once good_ becomes false it stays false.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool good() const { return good_; }
  std::size_t position() const { return position_; }
  // Seeking to exactly the end is allowed. Seeking beyond it clears good_, and the next read fails
  // as well, because position_ is then past the data.
  void seek(std::size_t position) {
    if (position > bytes_.size()) good_ = false;
    position_ = position;
  }
  int u8() {
    if (position_ >= bytes_.size()) {
      good_ = false;
      return 0;
    }
    return bytes_[position_++];
  }
  // The low byte is read into its own variable first, because the operands of | have no fixed
  // evaluation order and reading both in one expression could swap the bytes.
  int u16() {
    int low = u8();
    return low | (u8() << 8);
  }
  std::uint32_t u32() {
    std::uint32_t low = static_cast<std::uint32_t>(u16());
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }
  // Reads exactly count bytes and drops every NUL, wherever it sits.
  std::string text(std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
      char c = static_cast<char>(u8());
      if (c != 0) result += c;
    }
    return result;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool good_ = true;
};

}  // namespace

bool readXm(std::span<const std::uint8_t> bytes, XmView& view, std::string& error) {
  Cursor in(bytes);
  view = XmView{};
  // Taken straight from the span rather than through the cursor, and cut short when the input has
  // fewer than 17 bytes.
  view.signature = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() < 17 ? bytes.size() : 17);
  // The version sits at offset 58 and the header size at 60. That size counts from offset 60, so
  // the first pattern starts at 60 + headerSize.
  in.seek(58);
  view.version = in.u16();
  view.headerSize = static_cast<int>(in.u32());
  view.songLength = in.u16();
  view.restartPosition = in.u16();
  view.channels = in.u16();
  view.patternCount = in.u16();
  view.instrumentCount = in.u16();
  view.flags = in.u16();
  view.speed = in.u16();
  view.bpm = in.u16();
  // All 256 order bytes are read, but only the first songLength are kept.
  for (int k = 0; k < 256; ++k) {
    int order = in.u8();
    if (k < view.songLength) view.orders.push_back(order);
  }
  in.seek(60 + static_cast<std::size_t>(view.headerSize));
  if (!in.good()) {
    error = "short header";
    return false;
  }
  for (int p = 0; p < view.patternCount; ++p) {
    std::size_t start = in.position();
    // The pattern header length counts from the pattern's start, and the byte after it is skipped.
    std::uint32_t headerLength = in.u32();
    in.u8();
    int rows = in.u16();
    int packedSize = in.u16();
    in.seek(start + headerLength);
    std::size_t dataEnd = in.position() + static_cast<std::size_t>(packedSize);
    std::vector<XmCellView> cells(static_cast<std::size_t>(rows) * view.channels);
    // A packed size of 0 stands for a pattern whose cells are all empty and which has no data
    // bytes.
    if (packedSize > 0) {
      for (auto& cell : cells) {
        int first = in.u8();
        // With the high bit set, the low five bits say which of note, instrument, volume, effect
        // and param follow. Otherwise the byte is itself the note and all four other fields
        // follow.
        if (first & 0x80) {
          if (first & 1) cell.note = in.u8();
          if (first & 2) cell.instrument = in.u8();
          if (first & 4) cell.volume = in.u8();
          if (first & 8) cell.effect = in.u8();
          if (first & 16) cell.param = in.u8();
        } else {
          cell.note = first;
          cell.instrument = in.u8();
          cell.volume = in.u8();
          cell.effect = in.u8();
          cell.param = in.u8();
        }
      }
    }
    // Unpacking must use exactly packedSize bytes; reading fewer or more bytes fails.
    if (!in.good() || in.position() != dataEnd) {
      error = "pattern " + std::to_string(p) + " does not match its packed size";
      return false;
    }
    view.patternRows.push_back(rows);
    view.patterns.push_back(std::move(cells));
  }
  for (int i = 0; i < view.instrumentCount; ++i) {
    std::size_t start = in.position();
    // The instrument size counts from the instrument's start, and the extended fields are read
    // only when the instrument has samples.
    std::uint32_t size = in.u32();
    XmInstrumentView instrument;
    instrument.name = in.text(22);
    in.u8();
    int sampleCount = in.u16();
    std::uint32_t sampleHeaderSize = 0;
    if (sampleCount > 0) {
      sampleHeaderSize = in.u32();
      // Skips the 96-byte sample map and 96 bytes of volume and pan envelope points, then, after
      // the two point counts, the 6 sustain and loop point bytes.
      in.seek(in.position() + 96 + 96);
      instrument.volumePoints = in.u8();
      instrument.panPoints = in.u8();
      in.seek(in.position() + 6);
      instrument.volumeType = in.u8();
      instrument.panType = in.u8();
      instrument.vibratoType = in.u8();
      instrument.vibratoSweep = in.u8();
      instrument.vibratoDepth = in.u8();
      instrument.vibratoRate = in.u8();
      instrument.fadeout = in.u16();
    }
    in.seek(start + size);
    for (int s = 0; s < sampleCount; ++s) {
      std::size_t headerStart = in.position();
      XmSampleView sample;
      sample.lengthBytes = in.u32();
      sample.loopStartBytes = in.u32();
      sample.loopLengthBytes = in.u32();
      sample.volume = in.u8();
      sample.finetune = static_cast<std::int8_t>(in.u8());
      sample.type = in.u8();
      sample.pan = in.u8();
      sample.relativeNote = static_cast<std::int8_t>(in.u8());
      // Each sample header takes sampleHeaderSize bytes, as read from the instrument header.
      in.seek(headerStart + sampleHeaderSize);
      instrument.samples.push_back(sample);
    }
    // Sample data follows all of the instrument's sample headers, in the same order as the
    // headers.
    for (auto& sample : instrument.samples) {
      bool wide = (sample.type & 16) != 0;
      std::uint32_t frames = wide ? sample.lengthBytes / 2 : sample.lengthBytes;
      int sum = 0;
      for (std::uint32_t f = 0; f < frames; ++f) {
        if (wide) {
          // Each stored value is a delta from the previous frame, wrapped to the sample's width by
          // the cast: after -128, a stored byte 255 gives -128 + 255 = 127.
          sum = static_cast<std::int16_t>(sum + in.u16());
        } else {
          sum = static_cast<std::int8_t>(sum + in.u8());
        }
        sample.frames.push_back(sum);
      }
    }
    if (!in.good()) {
      error = "instrument " + std::to_string(i) + " is cut short";
      return false;
    }
    view.instruments.push_back(std::move(instrument));
  }
  return true;
}

}  // namespace contenttest
