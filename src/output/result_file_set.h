#pragma once

#include <deque>
#include <string>
#include <vector>

#include "output/output_file.h"

namespace swctt {

/// The result files of one job, opened together (each locked, an earlier
/// file left as it is) before any run, so that a path that cannot be
/// written fails at once. They replace earlier files only when every one of
/// them is written.
class ResultFileSet {
 public:
  explicit ResultFileSet(const std::vector<NamedPath>& paths);

  /// Writes contents[i] into file i, then commits them all.
  void write(const std::vector<std::string>& contents);

 private:
  std::deque<OutputFile> files_;
};

}  // namespace swctt
