#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/deck_file.h"

namespace swctt {

/// A results file (CSV, JSON, SVG), created or emptied when it is opened so
/// that a path that cannot be written fails before the run.
class OutputFile {
 public:
  /// Opens `path` for writing; `what` names the file in messages ("JSON
  /// file"). Throws swctt::Error naming the file when it cannot be opened.
  OutputFile(std::string what, std::string path);

  /// Writes the whole contents and closes the file; throws swctt::Error
  /// naming the file when the contents cannot be written.
  void write_and_close(std::string_view contents);

  const std::string& path() const { return path_; }

 private:
  std::string what_;
  std::string path_;
  std::ofstream stream_;
};

/// A file named on the command line: the option that names it and its path.
struct NamedPath {
  std::string option;  ///< e.g. "--json"
  std::string path;
};

/// Throws swctt::Error when one of the output files is the open deck or two
/// of them are the same file (compared by device and inode where the file
/// exists, by resolved path where it does not yet).
void check_distinct_outputs(const FileIdentity& deck, const std::string& deck_name,
                            const std::vector<NamedPath>& outputs);

}  // namespace swctt
