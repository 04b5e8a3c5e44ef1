#include "cells/cell_update.h"

#include <gtest/gtest.h>

#include <cmath>

namespace swctt {
namespace {

struct FloorCase {
  int line;
  float A, B;  // new levels after the update
  float floored_A, floored_B;
  bool holds_tracer;
};

const float kAbove = std::nextafter(kEps, 1.0f);
const float kBelow = std::nextafter(kEps, 0.0f);

// The floor takes values below EPS only; a cell holds tracer when a level
// exceeds EPS, so a level of exactly EPS stays and the cell is clean.
const FloorCase kFloorCases[] = {
    {__LINE__, kEps, 0.0f, kEps, 0.0f, false},      {__LINE__, 0.0f, kEps, 0.0f, kEps, false},
    {__LINE__, kEps, kEps, kEps, kEps, false},      {__LINE__, kAbove, 0.0f, kAbove, 0.0f, true},
    {__LINE__, 0.0f, kAbove, 0.0f, kAbove, true},   {__LINE__, kBelow, kBelow, 0.0f, 0.0f, false},
    {__LINE__, -1.0f, -2.0e-3f, 0.0f, 0.0f, false},  // negative levels become 0
    {__LINE__, -1.0f, 0.5f, 0.0f, 0.5f, true},
};

TEST(CellFloor, TakesLevelsBelowEpsAndTellsCleanCells) {
  for (const FloorCase& row : kFloorCases) {
    SCOPED_TRACE(row.line);
    RunState s{};
    s.EPS = kEps;
    s.CAN[7] = row.A;
    s.CBN[7] = row.B;
    EXPECT_EQ(floor_holds_tracer(s, 7), row.holds_tracer);
    EXPECT_EQ(s.CAN[7], row.floored_A);
    EXPECT_EQ(s.CBN[7], row.floored_B);
  }
}

}  // namespace
}  // namespace swctt
