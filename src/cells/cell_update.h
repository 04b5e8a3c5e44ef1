#pragma once

#include <cstdint>

#include "state/precision.h"
#include "state/run_state.h"

namespace swctt {

/// The cell update of the injection and production sweeps: new A and B of
/// cell I from its own old levels and its upstream cell U (I - 1 outward,
/// I + 1 inward). New B uses the new A just stored, before the floor.
/// Only products and sums: the weights were worked out by the table build.
inline void update_cell(RunState& s, std::int32_t I, std::int32_t U) {
  s.CAN[I] =
      to_real((wide(s.CA[U]) + wide(s.CAN[U])) * wide(s.PA[I]) + wide(s.CA[I]) * wide(s.QA[I]));
  s.CBN[I] =
      to_real((wide(s.CB[U]) + wide(s.CBN[U])) * wide(s.RB[I]) +
              (wide(s.CA[I]) + wide(s.CAN[I])) * wide(s.SB[I]) + wide(s.TB[I]) * wide(s.CB[I]));
}

/// Floors the new levels of a swept cell (a level below EPS, negative ones
/// included, becomes 0; exactly EPS stays) and tells whether the cell holds
/// tracer, that is whether a new level exceeds EPS. A cell that does not is
/// clean.
inline bool floor_holds_tracer(RunState& s, std::int32_t I) {
  if (s.CAN[I] < s.EPS) s.CAN[I] = 0.0f;
  if (s.CBN[I] < s.EPS) s.CBN[I] = 0.0f;
  return s.CAN[I] > s.EPS || s.CBN[I] > s.EPS;
}

/// The tracer held by cell I at levels A and B, (A x BETA1 + B) times the
/// cell's water volume VCELL / RI(I), unrounded.
inline Wide cell_content(const RunState& s, std::int32_t I, float A, float B) {
  return (((wide(A) * wide(s.BETA1)) + wide(B)) * wide(s.VCELL)) / wide(s.RI[I]);
}

/// Adds the tracer held by cell I to MBIN; rounded to a real after every cell.
inline void add_in_place(RunState& s, std::int32_t I, float A, float B) {
  s.MBIN = to_real(cell_content(s, I, A, B) + wide(s.MBIN));
}

/// Copies the new levels into the old ones over cells first..last (none when
/// last < first).
inline void copy_new_to_old(RunState& s, std::int32_t first, std::int32_t last) {
  for (std::int32_t J = first; J <= last; ++J) {
    s.CB[J] = s.CBN[J];
    s.CA[J] = s.CAN[J];
  }
}

}  // namespace swctt
