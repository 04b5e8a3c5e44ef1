#pragma once

#include <cstddef>
#include <vector>

#include "fit/data/measured_data.h"

namespace swctt {

/// What merge_duplicate_rows did: the first line of each group it made one,
/// and the rows in them.
struct MergedRows {
  std::vector<int> lines;
  std::size_t rows = 0;
};

/// Makes rows in a row at the same volume (`by_volume`) or time one, each
/// tracer the mean over the rows that hold it, at the first row's line.
MergedRows merge_duplicate_rows(std::vector<MeasuredPoint>& points, bool by_volume);

}  // namespace swctt
