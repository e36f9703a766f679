/*
 * Checks BeatTable::isBeat on single (order, row) pairs. Accents appear only on table rows of
 * orders 4 to 24. Orders 3, 25 and -1 are false, and so is row 264.
 */
#include "sequencer/beat_table.h"

#include <gtest/gtest.h>

#include "case_names.h"

struct BeatCase {
  int order;
  int row;
  bool beat;
};

void PrintTo(const BeatCase& c, std::ostream* out) { *out << "order " << c.order << " row " << c.row; }

class BeatTableCases : public ::testing::TestWithParam<BeatCase> {};

TEST_P(BeatTableCases, AccentsOnlyOnTableRowsBetweenOrders4And24) {
  BeatTable table;
  EXPECT_EQ(table.isBeat(GetParam().order, GetParam().row), GetParam().beat)
      << "order " << GetParam().order << " row " << GetParam().row;
}

INSTANTIATE_TEST_SUITE_P(Rows, BeatTableCases,
                         ::testing::Values(BeatCase{4, 0, true}, BeatCase{3, 0, false}, BeatCase{25, 0, false},
                                           BeatCase{10, 9, false}, BeatCase{24, 120, true}, BeatCase{12, 38, true},
                                           BeatCase{12, 127, false}, BeatCase{-1, 0, false},
                                           BeatCase{12, 256 + 8, false}),
                         testsupport::PrintedName());
