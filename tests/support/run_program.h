#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace swctt::test {

/// What a run of a program left behind.
struct ProgramResult {
  std::string out;  ///< bytes written to standard output (or to the terminal)
  std::string err;  ///< bytes written to standard error (empty for a terminal run)
  int status = -1;  ///< exit status; -1 when it did not exit normally
};

/// A user and group a child runs as.
struct UserIds {
  uid_t uid;
  gid_t gid;
};

/// Runs `program` with `args` in `directory`, standard input fed from
/// `input` through a pipe (closed after it), standard output and error
/// captured through pipes. With `as`, the child gives up its privileges for
/// that user's before it starts the program (the caller must be root).
ProgramResult run_with_pipes(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, const std::filesystem::path& directory,
                             const std::optional<UserIds>& as = std::nullopt);

/// The status of a child that could not become the user it was to run as, or
/// whose program or folder that user may not reach (a build in a folder that
/// only root may enter).
inline constexpr int kCannotRunAs = 125;

/// For a test of what the system refuses an ordinary user: none when this
/// process is not root (it is such a user already), else the ids of
/// "nobody", for run_with_pipes and for owning the test's files.
std::optional<UserIds> unprivileged_user();

/// Makes `user` the owner of `path` and, for a folder, of everything in it.
void give_to(const std::filesystem::path& path, const UserIds& user);

/// Runs `program` on a pseudo-terminal in raw mode (no echo, no line-end
/// translation), so that standard input and output are both the terminal.
/// `input` is typed at once; everything the program writes is returned in
/// `out` (standard error goes to the terminal too).
ProgramResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, const std::filesystem::path& directory);

/// A program running in the background in `directory`, standard input from
/// /dev/null, standard output and error into the files `stdout` and
/// `stderr` there; killed and reaped with the object if it still runs.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& directory);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  /// Sends `signal` to the program.
  void signal(int signal) const;
  /// Waits up to a minute for the program to wait in the kernel (an open or
  /// a read of a FIFO, a write to a full pipe): its /proc/PID/wchan names
  /// one of `places`. False when it does not, or ends first.
  bool wait_until_blocked(const std::vector<std::string>& places) const;
  /// Waits up to a minute for the file `name` in the directory to reach
  /// `bytes`; false when it does not, or the program ends first.
  bool wait_for_file(const std::string& name, std::size_t bytes) const;
  /// Waits for the program's end: its exit status, or 128 + the signal that
  /// ended it.
  int wait();

 private:
  std::filesystem::path directory_;
  int pid_ = -1;
  bool reaped_ = false;
};

/// A fresh empty directory under the system's temporary directory, removed
/// with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes `contents` to the file `name` in the directory.
  std::filesystem::path write(const std::string& name, const std::string& contents) const;
  /// Contents of the file `name`; empty when missing.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

/// The bytes of the file `path`; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// The built swctt program.
std::string swctt_binary();

/// A file of the source tree, e.g. "examples/two_layers.dat".
std::filesystem::path source_file(const std::string& relative);

}  // namespace swctt::test
