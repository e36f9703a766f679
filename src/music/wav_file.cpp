/*
 * Builds 16-bit stereo PCM WAV bytes: put16, put32 and putTag append little-endian fields and
 * ASCII tags, stereoWavHeader lays out the 44-byte header from a data size and rate,
 * appendLittleEndian adds the samples, and writeStereoWav joins both and writes them through
 * platform::filePath.
 */
#include "music/wav_file.h"

#include <bit>
#include <cstring>
#include <fstream>

#include "platform/files.h"

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (const char* c = tag; *c; ++c) out.push_back(static_cast<std::uint8_t>(*c));
}

}  // namespace

std::vector<std::uint8_t> stereoWavHeader(std::uint32_t dataBytes, int rate) {
  std::vector<std::uint8_t> header;
  putTag(header, "RIFF");
  // The RIFF size counts the 36 header bytes after this field plus the data, so 1000 data bytes
  // give 1036.
  put32(header, 36 + dataBytes);
  putTag(header, "WAVEfmt ");
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, 2);  // channels
  put32(header, static_cast<std::uint32_t>(rate));
  // Byte rate is 4 bytes per frame (two 16-bit channels), so 44100 Hz gives 176400.
  put32(header, static_cast<std::uint32_t>(rate) * 4);
  put16(header, 4);   // block align
  put16(header, 16);  // bits per sample
  putTag(header, "data");
  put32(header, dataBytes);
  return header;
}

void appendLittleEndian(std::span<const std::int16_t> samples, std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + samples.size() * 2);
  // On a little-endian host the in-memory int16 layout already matches the file, so one copy
  // suffices.
  if constexpr (std::endian::native == std::endian::little) {
    if (!samples.empty()) std::memcpy(out.data() + at, samples.data(), samples.size() * 2);
  } else {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto value = static_cast<std::uint16_t>(samples[i]);
      out[at + 2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      out[at + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
}

bool writeStereoWav(const std::string& path, std::span<const std::int16_t> samples, int rate, std::string& error) {
  std::vector<std::uint8_t> bytes = stereoWavHeader(static_cast<std::uint32_t>(samples.size() * 2), rate);
  appendLittleEndian(samples, bytes);
  std::ofstream file(platform::filePath(path), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // This one check catches both a failed open and a failed write, since writing to an unopened
  // stream sets failbit.
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
