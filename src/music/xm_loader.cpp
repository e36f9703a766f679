// XM 2.00 loader. Reads through the SongFile layer and never trusts the file:
// what cannot be played is rejected with a message, what is merely out of
// range is repaired so that the replay and the mixer never leave a buffer:
//   - signature other than "Extended Module: ", an instrument with more than
//     16 samples or more than 32 channels: rejected;
//   - song length 0 plays order 0 once; above 256 it is 256; a restart
//     position at or past the song length restarts at order 0;
//   - instruments past 128 cannot be named by a cell and are not read;
//   - cell notes 98..254 are taken as no note (255, like 97, is a key-off);
//   - a pattern's cells are decoded from its stated packed size and the next
//     pattern follows that size; cells the data does not hold are empty, a
//     pattern of 0 rows plays as one empty row;
//   - envelope point counts above 12 are 12, volume envelope values above 64
//     are 64 (panning values are kept: the panning is limited where it is
//     used), and a sustain or loop point index past the count switches that
//     feature off (a loop start after its end is kept: the replay jumps forward
//     to it);
//   - sample data that the file does not hold is cut off, a 16-bit sample's odd
//     byte is skipped, and loops are clamped to the sample (an empty loop
//     plays as no loop).
// Memory: a file can only hold as many cells and frames as it has bytes, so
// every byte of the file is turned into at most one pattern cell (5 bytes) or
// one sample frame (2 bytes), wherever the stated sizes send the reading (an
// instrument header size can send it back over data already loaded): once the
// file's bytes are used up, further pattern data reads as empty and further
// samples are cut off, as at the end of the file. Loading therefore needs at
// most 5 bytes per byte of the file plus the fixed structures of the largest
// song the header can declare (loadMemoryBound). A well-formed module never
// reads a byte twice and loads in full. Allocation failures are reported as
// errors, never thrown.
#include <algorithm>
#include <cstring>
#include <new>

#include "music/song_file.h"
#include "music/xm_song.h"

XmInstrument emptyInstrument = [] {
  XmInstrument instrument;
  instrument.samples.fill(&emptySample);
  return instrument;
}();
XmSample emptySample;

namespace {

const XmCell EMPTY_CELL{};

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads `count` bytes; what the file does not hold reads as zero.
void readBytes(SongFile* file, void* buffer, std::uint32_t count) {
  std::uint32_t got = songFileRead(buffer, count, file);
  if (got < count) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, count - got);
}

std::uint32_t fileSize(SongFile* file) {
  std::uint32_t here = songFileTell(file);
  songFileSeek(file, 0, 2);
  std::uint32_t size = songFileTell(file);
  songFileSeek(file, static_cast<std::int32_t>(here), 0);
  return size;
}

bool fail(std::string* error, const char* message) {
  try {
    if (error) *error = message;
  } catch (const std::bad_alloc&) {
    // No room even for the message: the failure itself is still reported.
  }
  return false;
}

bool fail(std::string* error, const std::string& message) { return fail(error, message.c_str()); }

// Reads one packed pattern of `cellCount` cells from its `packedSize` bytes,
// of which only the first `usable` count (the file may end sooner, or its
// bytes be used up). Every cell takes at least one byte, so a pattern never
// has more cells than bytes read; the cells not read stay empty. Returns the
// bytes read.
std::uint32_t readPatternCells(SongFile* file, XmPattern& pattern, std::size_t cellCount, std::uint32_t packedSize,
                               std::uint32_t usable) {
  const std::uint32_t start = songFileTell(file);
  pattern.cells.reserve(std::min<std::size_t>(cellCount, usable));
  for (std::size_t i = 0; i < cellCount; ++i) {
    if (songFileTell(file) - start >= usable) break;
    std::uint8_t b = 0;
    if (songFileRead(&b, 1, file) != 1) break;
    XmCell cell;
    if (b & 0x80) {
      if (b & 0x01) readBytes(file, &cell.note, 1);
      if (b & 0x02) readBytes(file, &cell.instrument, 1);
      if (b & 0x04) readBytes(file, &cell.volume, 1);
      if (b & 0x08) readBytes(file, &cell.effect, 1);
      if (b & 0x10) readBytes(file, &cell.param, 1);
    } else {
      cell.note = b;
      std::uint8_t rest[4];
      readBytes(file, rest, 4);
      cell.instrument = rest[0];
      cell.volume = rest[1];
      cell.effect = rest[2];
      cell.param = rest[3];
    }
    if (cell.note == 97)
      cell.note = 255;
    else if (cell.note > 97 && cell.note < 255)
      cell.note = 0;  // 98..254 in the file: no note; 255 stays a key-off
    if (cell.instrument > 128) cell.instrument = 0;
    pattern.cells.push_back(cell);
  }
  const std::uint32_t read = songFileTell(file) - start;
  // The next pattern follows the stated data size, whatever the rows held.
  songFileSeek(file, static_cast<std::int32_t>(start + packedSize), 0);
  return read;
}

// Bytes of sample data decoded at a time.
constexpr std::uint32_t READ_CHUNK = 65536;

void sanitiseEnvelope(std::uint8_t& count, std::uint8_t& type, std::uint8_t sustain, std::uint8_t loopStart,
                      std::uint8_t loopEnd) {
  if (count > 12) count = 12;
  if (count < 2) type = 0;
  if (sustain >= count) type &= ~2;
  if (loopStart >= count || loopEnd >= count) type &= ~4;
}

void clampLoop(XmSample& sample) {
  if (sample.loopStart > sample.length) sample.loopStart = sample.length;
  if (sample.loopLength > sample.length - sample.loopStart) sample.loopLength = sample.length - sample.loopStart;
  if (sample.loopLength == 0 || sample.loopMode == loopNone) {
    sample.loopStart = 0;
    sample.loopLength = sample.length;
    sample.loopMode = loopNone;
  }
}

}  // namespace

const XmPattern& XmSong::patternAt(int orderIndex) const {
  static const XmPattern EMPTY_PATTERN{1, {}};
  if (orderIndex < 0 || orderIndex > 255) return EMPTY_PATTERN;
  std::size_t index = orderTable[static_cast<std::size_t>(orderIndex)];
  return index < patterns.size() ? patterns[index] : EMPTY_PATTERN;
}

const XmCell& XmSong::cellAt(const XmPattern& pattern, int rowIndex, int channel) const {
  if (rowIndex < 0 || channel < 0 || channel >= channelCount) return EMPTY_CELL;
  std::size_t index =
      static_cast<std::size_t>(rowIndex) * static_cast<std::size_t>(channelCount) + static_cast<std::size_t>(channel);
  return index < pattern.cells.size() ? pattern.cells[index] : EMPTY_CELL;
}

std::uint64_t loadMemoryBound(std::uint64_t fileSize) {
  // Per byte of the file: a 5-byte cell (a packed cell takes at least one
  // byte) or a 2-byte frame (an 8-bit sample takes one byte a frame).
  constexpr std::uint64_t PER_FILE_BYTE = sizeof(XmCell);
  static_assert(sizeof(XmCell) >= 2 * sizeof(std::int16_t));
  // The largest song the header can declare: 65535 stored patterns, 128
  // instruments of 16 samples, each sample's padding frames and record.
  constexpr std::uint64_t SAMPLES = 128 * 16;
  constexpr std::uint64_t FIXED = sizeof(XmSong) + 65536 * sizeof(XmPattern) + 128 * sizeof(XmInstrument) +
                                  SAMPLES * (sizeof(XmSample) + sizeof(std::unique_ptr<XmSample>) +
                                             SAMPLE_PADDING_FRAMES * sizeof(std::int16_t) + sizeof(std::uint32_t)) +
                                  READ_CHUNK + 16 * 1024;  // the decoding chunk, an error message
  return PER_FILE_BYTE * fileSize + FIXED;
}

namespace {

bool parseXmUnchecked(XmSong& song, SongFile* file, std::string* error) {
  static const char SIGNATURE[] = "Extended Module: ";
  char signature[17] = {};
  songFileSeek(file, 0, 0);
  if (songFileRead(signature, 17, file) != 17 || std::memcmp(signature, SIGNATURE, 17) != 0)
    return fail(error, "not an XM module (the file does not start with \"Extended Module: \")");
  song.defaultGlobalVolume = 64;
  const std::uint32_t size = fileSize(file);
  // The file's bytes not yet turned into cells or frames (see the top).
  std::uint32_t unused = size;

  songFileSeek(file, 60, 0);
  std::uint8_t header[4 + 8 + 264];
  readBytes(file, header, sizeof header);
  std::uint32_t headerSize = readU32(header);
  std::uint16_t songLength = readU16(header + 4);
  std::uint16_t restart = readU16(header + 6);
  std::uint16_t channels = readU16(header + 8);
  std::uint16_t storedPatterns = readU16(header + 10);
  std::uint16_t instrumentCount = readU16(header + 12);
  song.flags = readU16(header + 14);
  song.defaultSpeed = static_cast<std::int16_t>(readU16(header + 16));
  song.defaultBpm = static_cast<std::int16_t>(readU16(header + 18));
  std::memcpy(song.orderTable.data(), header + 20, 256);
  if (channels > 32)
    return fail(error, "the module has " + std::to_string(channels) + " channels; at most 32 are supported");
  song.channelCount = static_cast<std::int16_t>(channels);
  song.songLength = static_cast<std::int16_t>(std::clamp<int>(songLength, 1, 256));
  song.restartPosition = static_cast<std::int16_t>(restart < song.songLength ? restart : 0);
  song.instrumentCount = static_cast<std::int16_t>(std::min<int>(instrumentCount, 128));
  songFileSeek(file, static_cast<std::int32_t>(60 + headerSize), 0);

  song.patternsReferenced = 0;
  for (int i = 0; i < song.songLength; ++i)
    song.patternsReferenced = std::max<int>(song.patternsReferenced, song.orderTable[i] + 1);
  song.patternCount = std::max<int>(storedPatterns, song.patternsReferenced);
  song.patterns.assign(static_cast<std::size_t>(song.patternCount), XmPattern{});

  for (int p = 0; p < storedPatterns; ++p) {
    std::uint8_t patternHeader[9];
    readBytes(file, patternHeader, 9);
    XmPattern& pattern = song.patterns[static_cast<std::size_t>(p)];
    pattern.rows = readU16(patternHeader + 5);
    std::uint16_t packedSize = readU16(patternHeader + 7);
    if (packedSize != 0) {
      const std::uint32_t position = songFileTell(file);
      const std::uint32_t usable = std::min({std::uint32_t{packedSize}, position < size ? size - position : 0, unused});
      unused -=
          std::min(unused, readPatternCells(file, pattern, static_cast<std::size_t>(pattern.rows) * song.channelCount,
                                            packedSize, usable));
    }
  }
  for (int p = storedPatterns; p < song.patternsReferenced; ++p) song.patterns[static_cast<std::size_t>(p)].rows = 64;

  song.instruments.resize(static_cast<std::size_t>(song.instrumentCount));
  std::vector<std::uint8_t> chunk;  // sample bytes being decoded
  for (XmInstrument& instrument : song.instruments) {
    std::uint32_t start = songFileTell(file);
    std::uint8_t sizeBytes[4];
    readBytes(file, sizeBytes, 4);
    std::uint32_t instrumentSize = readU32(sizeBytes);
    std::uint32_t sampleHeaders = start + instrumentSize;
    songFileSeek(file, 23, 1);
    std::uint8_t countBytes[2];
    readBytes(file, countBytes, 2);
    std::uint16_t sampleCount = readU16(countBytes);
    if (sampleCount > 16)
      return fail(error, "an instrument declares " + std::to_string(sampleCount) + " samples; at most 16 are allowed");
    instrument.sampleCount = sampleCount;
    instrument.samples.fill(&emptySample);
    if (sampleCount == 0) {
      songFileSeek(file, static_cast<std::int32_t>(sampleHeaders), 0);
      continue;
    }
    std::uint8_t body[4 + 96 + 48 + 48 + 16];
    readBytes(file, body, sizeof body);
    std::memcpy(instrument.sampleMap.data(), body + 4, 96);
    for (int i = 0; i < 12; ++i) {
      instrument.volumeEnvelope[i] = {readU16(body + 100 + i * 4), readU16(body + 102 + i * 4)};
      instrument.panEnvelope[i] = {readU16(body + 148 + i * 4), readU16(body + 150 + i * 4)};
    }
    const std::uint8_t* settings = body + 196;
    instrument.volumePointCount = settings[0];
    instrument.panPointCount = settings[1];
    instrument.volumeSustain = settings[2];
    instrument.volumeLoopStart = settings[3];
    instrument.volumeLoopEnd = settings[4];
    instrument.panSustain = settings[5];
    instrument.panLoopStart = settings[6];
    instrument.panLoopEnd = settings[7];
    instrument.volumeType = settings[8];
    instrument.panType = settings[9];
    instrument.autoVibratoType = settings[10];
    instrument.autoVibratoSweep = settings[11];
    instrument.autoVibratoDepth = settings[12];
    instrument.autoVibratoRate = settings[13];
    instrument.fadeout = static_cast<std::uint16_t>(readU16(settings + 14) * 2);
    for (EnvelopePoint& point : instrument.volumeEnvelope) point.y = std::min<std::uint16_t>(point.y, 64);
    sanitiseEnvelope(instrument.volumePointCount, instrument.volumeType, instrument.volumeSustain,
                     instrument.volumeLoopStart, instrument.volumeLoopEnd);
    sanitiseEnvelope(instrument.panPointCount, instrument.panType, instrument.panSustain, instrument.panLoopStart,
                     instrument.panLoopEnd);
    songFileSeek(file, static_cast<std::int32_t>(sampleHeaders), 0);

    std::vector<std::uint32_t> byteLengths;
    byteLengths.reserve(sampleCount);
    instrument.ownedSamples.reserve(sampleCount);
    for (int s = 0; s < sampleCount; ++s) {
      auto sample = std::make_unique<XmSample>();
      std::uint8_t sampleHeader[40];
      readBytes(file, sampleHeader, 40);
      sample->length = readU32(sampleHeader);
      sample->loopStart = readU32(sampleHeader + 4);
      sample->loopLength = readU32(sampleHeader + 8);
      sample->volume = sampleHeader[12];
      sample->finetune = static_cast<std::int8_t>(sampleHeader[13]);
      std::uint8_t type = sampleHeader[14];
      sample->loopMode = loopNone;
      sample->bits = 8;
      if (type & 1) sample->loopMode = loopForward;
      if (type & 2) sample->loopMode = loopPingPong;
      if (type & 16) sample->bits = 16;
      sample->panning = sampleHeader[15];
      sample->relativeNote = static_cast<std::int8_t>(sampleHeader[16]);
      byteLengths.push_back(sample->length);
      if (sample->loopMode == loopNone) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
      }
      if (sample->bits == 16) {
        sample->length >>= 1;
        sample->loopStart >>= 1;
        sample->loopLength >>= 1;
      }
      if (sample->loopLength == 0) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
        sample->loopMode = loopNone;
      }
      instrument.samples[static_cast<std::size_t>(s)] = sample.get();
      instrument.ownedSamples.push_back(std::move(sample));
    }

    for (int s = 0; s < sampleCount; ++s) {
      XmSample& sample = *instrument.ownedSamples[static_cast<std::size_t>(s)];
      std::uint32_t bytes = byteLengths[static_cast<std::size_t>(s)];
      // Only what the file holds, and has not yet given, is loaded; the
      // next sample's data still starts where the stated size puts it.
      const std::uint32_t position = songFileTell(file);
      const std::uint32_t next =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{position} + bytes, size));
      std::uint32_t available = std::min(position < size ? size - position : 0, unused);
      if (bytes > available) {
        bytes = available;
        sample.length = sample.bits == 16 ? bytes / 2 : bytes;
      }
      unused -= bytes;
      if (sample.length == 0) {
        clampLoop(sample);
        songFileSeek(file, static_cast<std::int32_t>(next), 0);
        continue;
      }
      sample.data.assign(sample.length + SAMPLE_PADDING_FRAMES, 0);
      if (chunk.empty()) chunk.resize(READ_CHUNK);
      std::int16_t sum = 0;
      std::uint32_t frame = 0;
      for (std::uint32_t done = 0; done < bytes;) {
        const std::uint32_t count = std::min(bytes - done, READ_CHUNK);  // even but for the last
        readBytes(file, chunk.data(), count);
        done += count;
        const std::uint32_t frames = sample.bits == 16 ? count / 2 : count;
        for (std::uint32_t i = 0; i < frames && frame < sample.length; ++i, ++frame) {
          std::uint16_t delta = sample.bits == 16 ? readU16(&chunk[2 * i]) : static_cast<std::uint16_t>(chunk[i] << 8);
          sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(sum) + delta);
          sample.data[frame] = sum;
        }
      }
      songFileSeek(file, static_cast<std::int32_t>(next), 0);
      sample.bits = 16;
      clampLoop(sample);
      std::uint32_t end = sample.loopEnd();
      if (sample.loopMode == loopPingPong)
        sample.data[end] = sample.data[end - 1];
      else if (sample.loopMode == loopForward)
        sample.data[end] = sample.data[sample.loopStart];
    }
  }
  return true;
}

}  // namespace

bool parseXm(XmSong& song, SongFile* file, std::string* error) {
  try {
    return parseXmUnchecked(song, file, error);
  } catch (const std::bad_alloc&) {
    return fail(error, "not enough memory to load the module");
  }
}

std::unique_ptr<XmSong> loadSong(const char* name, std::string* error) {
  std::unique_ptr<SongFile> file = songFileOpen(name);
  if (!file) {
    fail(error, std::string("cannot open \"") + (name ? name : "") + "\"");
    return nullptr;
  }
  std::unique_ptr<XmSong> song(new (std::nothrow) XmSong);
  bool ok = song && parseXm(*song, file.get(), error);
  if (!song) fail(error, "not enough memory to load the module");
  songFileClose(std::move(file));
  if (!ok) return nullptr;
  return song;
}

std::unique_ptr<XmSong> loadSong(std::span<const std::uint8_t> bytes, std::string* error) {
  std::unique_ptr<SongFile> file = songFileOpenMemory(bytes);
  if (!file) {
    fail(error, "not enough memory to load the module");
    return nullptr;
  }
  std::unique_ptr<XmSong> song(new (std::nothrow) XmSong);
  bool ok = song && parseXm(*song, file.get(), error);
  if (!song) fail(error, "not enough memory to load the module");
  songFileClose(std::move(file));
  if (!ok) return nullptr;
  return song;
}
