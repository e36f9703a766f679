/*
 * Writes a 44-byte RIFF/WAVE header for 16-bit stereo PCM, then the samples, with every multi-byte
 * field little-endian through put16 and put32.
 */
#include "sequencer/wav_writer.h"

#include <fstream>

namespace {

void put16(std::ofstream& file, std::uint16_t value) {
  char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  file.write(bytes, 2);
}

void put32(std::ofstream& file, std::uint32_t value) {
  put16(file, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(file, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

bool writeStereoWav(const std::string& path, std::span<const std::int16_t> samples, int rate, std::string& error) {
  std::ofstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  file.write("RIFF", 4);
  // The RIFF size counts everything after this field: the 36 header bytes still to come plus the
  // data. For example, 1000 samples give 36 + 2000 = 2036.
  put32(file, 36 + dataBytes);
  file.write("WAVEfmt ", 8);
  put32(file, 16);
  put16(file, 1);  // PCM
  put16(file, 2);  // stereo
  put32(file, static_cast<std::uint32_t>(rate));
  // Byte rate is rate frames of 4 bytes each (two channels of two bytes), so 44100 Hz gives
  // 176400.
  put32(file, static_cast<std::uint32_t>(rate) * 4);
  put16(file, 4);   // block align
  put16(file, 16);  // bits per sample
  file.write("data", 4);
  put32(file, dataBytes);
  for (std::int16_t sample : samples) put16(file, static_cast<std::uint16_t>(sample));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
