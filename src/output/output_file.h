#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/digest.h"
#include "state/file_identity.h"

namespace swctt {

/// A result file (CSV, JSON, SVG, the fit's files), written so that a reader
/// never finds it empty, cut or half old: the contents go to a temporary
/// file beside the target, which replaces the target only when commit()
/// has written, synced and renamed it without error. A file dropped without
/// commit() (a failure, an exception) is removed and the target keeps its
/// earlier contents. A target that is a symbolic link is resolved, and the
/// file it names is replaced; a target that is not a regular file (a device,
/// a pipe) is written in place.
///
/// From opening to commit the file holds an exclusive lock (flock) on its
/// temporary, whose name is fixed for each target: a second run on the same
/// target fails at once, naming the file as in use, and changes nothing.
class OutputFile {
 public:
  /// Opens the temporary file of `path` (or `path` itself when it is not a
  /// regular file) and takes its lock; `what` names the file in messages
  /// ("JSON file"). Throws swctt::Error naming the file when it cannot be
  /// opened, is a directory, or is in use by another run.
  OutputFile(std::string what, std::string path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Appends `bytes` (buffered); throws swctt::Error naming the file when
  /// they cannot be written.
  void write(std::string_view bytes);

  /// Writes what is buffered, syncs, and puts the file in the target's
  /// place; throws swctt::Error naming the file when any of it fails (the
  /// target then keeps its earlier contents). prepare(), then publish().
  void commit();

  /// The first half of commit(): writes what is buffered and syncs, so
  /// that publish() has only the rename left; throws as commit() does.
  void prepare();

  /// The second half of commit(): puts the prepared file in the target's
  /// place.
  void publish();

  /// The SHA-256 digest (hex) of everything written so far.
  std::string digest() const { return digest_->hex(); }

  /// write(contents), then commit().
  void write_and_commit(std::string_view contents);

  /// A write failed: the file is cut, and commit() refuses it.
  bool failed() const { return failed_; }

  /// The target is written in place (it is not a regular file).
  bool in_place() const { return temporary_.empty(); }

  const std::string& what() const { return what_; }
  const std::string& path() const { return path_; }
  /// The file replaced: the path, or the file a link names.
  const std::string& target() const { return target_; }

 private:
  void flush();
  [[noreturn]] void fail(const char* doing, int error);

  std::string what_;
  std::string path_;       ///< as given, for messages
  std::string target_;     ///< the file replaced: path_, or the file a link names
  std::string temporary_;  ///< empty when writing in place
  int fd_ = -1;
  bool committed_ = false;
  bool failed_ = false;
  bool prepared_ = false;
  std::string pending_;
  std::unique_ptr<Sha256> digest_ = std::make_unique<Sha256>();
};

/// A scratch file for text that must be written out later, after something
/// that is known only at the end (an SVG's total height): created beside
/// the output file it serves (in the system's temporary folder when that is
/// written in place, or has no room), and unlinked at once, so that it never
/// outlives the process.
class ScratchFile {
 public:
  /// A scratch file beside `output`; throws swctt::Error naming `output`
  /// when none can be made.
  explicit ScratchFile(const OutputFile& output);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  /// Appends `bytes` (buffered).
  void write(std::string_view bytes);
  /// Writes everything appended so far to `output`.
  void copy_to(OutputFile& output);

 private:
  void flush();
  [[noreturn]] void fail(int error) const;

  std::string what_, path_;  ///< of the output file, for messages
  int fd_ = -1;
  std::string pending_;
};

/// A file named on the command line: what it is in messages and its path.
struct NamedPath {
  std::string option;  ///< e.g. "JSON file"
  std::string path;
};

/// An input that is open: what it is in messages, its path and identity.
struct NamedInput {
  std::string what;  ///< e.g. "input deck"
  std::string path;
  FileIdentity identity;
};

/// Throws swctt::Error when one of the output files is one of the inputs, or
/// two of them are the same file (compared by device and inode where the
/// file exists, whatever its names; by resolved path where it does not yet).
/// Outputs to one character device (/dev/null) are not the same file.
void check_distinct_outputs(const std::vector<NamedInput>& inputs,
                            const std::vector<NamedPath>& outputs);

}  // namespace swctt
