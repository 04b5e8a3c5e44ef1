#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/output_file.h"

namespace swctt {

/// What a result set's manifest is named: its set's prefix, then this.
inline constexpr const char* kManifestSuffix = "-manifest.json";

/// The result files of one run, made one generation. Each file is written
/// to its temporary (an OutputFile); commit() syncs them all, and only then
/// renames them into place, one after the other. No file system renames
/// several files at once, so a set of two files or more has a manifest,
/// `manifest`: written before the first rename ("committing": each file's
/// digest before and after) and again after the last ("complete": each
/// file's digest). A process killed between two renames thus leaves every
/// file either old or new, and the manifest tells which
/// (read_result_manifest). A failure before the renames leaves every file
/// as it was.
class ResultSet {
 public:
  /// A set whose manifest is `manifest` (used only when the set has two
  /// files or more that are replaced, not written in place).
  explicit ResultSet(std::string manifest);

  /// Opens the next file of the set (see OutputFile).
  OutputFile& add(std::string what, std::string path);

  /// Leaves `count` files from the `first` out of the set, unwritten: their
  /// targets keep their earlier contents.
  void drop(std::size_t first, std::size_t count) {
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(first),
                 files_.begin() + static_cast<std::ptrdiff_t>(first + count));
  }

  OutputFile& operator[](std::size_t i) { return *files_[i]; }
  std::size_t size() const { return files_.size(); }
  const std::string& manifest() const { return manifest_; }

  /// What an earlier run's manifest, found at construction, says of its
  /// set when that is not whole (a commit cut between renames, a file
  /// changed since); none when it is whole or there is none.
  const std::optional<std::string>& earlier_set() const { return earlier_set_; }

  /// Syncs every file, then renames them into place with the manifest
  /// around them. Throws swctt::Error naming the file that failed: before
  /// the first rename every file keeps its earlier contents.
  void commit();

 private:
  void renamed();

  std::string manifest_;
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::optional<std::string> earlier_set_;
  /// A test's injected fault: the process kills itself after this many
  /// renames (SWCTT_TEST_KILL_AFTER_RENAME), to show what each cut leaves.
  std::optional<long> kill_after_;
  long renames_ = 0;
};

}  // namespace swctt
