// 16-bit PCM stereo WAV files: the header on its own (for writers that
// stream blocks and patch the sizes at the end) and a whole-file writer.
// Samples are interleaved left/right, little-endian on disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The 44-byte header of a stereo 16-bit PCM file holding dataBytes of samples.
std::vector<std::uint8_t> stereoWavHeader(std::uint32_t dataBytes, int rate);

// Appends samples to out as little-endian bytes.
void appendLittleEndian(std::span<const std::int16_t> samples, std::vector<std::uint8_t>& out);

// Writes a whole file; false with a message in error when it cannot.
bool writeStereoWav(const std::string& path, std::span<const std::int16_t> samples, int rate, std::string& error);
