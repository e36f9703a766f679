// 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes interleaved stereo 16-bit samples at rate Hz as a standard WAV file.
bool writeStereoWav(const std::string& path, std::span<const std::int16_t> samples, int rate, std::string& error);
