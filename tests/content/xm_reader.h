// A small independent reader of the XM layout for the content tests: header
// fields, unpacked pattern cells and sample headers with delta-decoded data.
// It trusts nothing: every read is bounds-checked and a short file fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace contenttest {

struct XmCellView {
  int note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct XmSampleView {
  std::uint32_t lengthBytes = 0, loopStartBytes = 0, loopLengthBytes = 0;
  int volume = 0, finetune = 0, type = 0, pan = 0, relativeNote = 0;
  std::vector<int> frames;  // delta-decoded, in the sample's own width
};

struct XmInstrumentView {
  std::string name;
  int volumePoints = 0, panPoints = 0, volumeType = 0, panType = 0;
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0, fadeout = 0;
  std::vector<XmSampleView> samples;
};

struct XmView {
  std::string signature;
  int version = 0, headerSize = 0, songLength = 0, restartPosition = 0, channels = 0;
  int patternCount = 0, instrumentCount = 0, flags = 0, speed = 0, bpm = 0;
  std::vector<int> orders;
  std::vector<int> patternRows;
  std::vector<std::vector<XmCellView>> patterns;  // [pattern][row * channels + channel]
  std::vector<XmInstrumentView> instruments;
};

// False with a reason when the bytes are not a complete XM file.
bool readXm(std::span<const std::uint8_t> bytes, XmView& view, std::string& error);

}  // namespace contenttest
