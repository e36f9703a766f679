// The song's accent rows: the scenes that flash or jump on the beat ask here.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

class BeatTable {
 public:
  static constexpr std::array<std::uint8_t, 18> ROWS = {0,  8,  12, 20, 32, 36,  38,  42,  50,
                                                        64, 76, 82, 88, 96, 100, 106, 112, 120};

  // True from order 4 to order 24 on one of the accent rows.
  bool isBeat(int order, int row) const {
    if (!(3 < order && order < 25)) return false;
    return std::find(ROWS.begin(), ROWS.end(), row) != ROWS.end();
  }
};
