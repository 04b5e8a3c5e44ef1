#include "output/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "state/error.h"
#include "state/shown_text.h"
#include "state/stop_signal.h"

namespace swctt {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFlushSize = 1 << 16;

// A stale temporary (left by a run that was killed) is taken over; a new one
// may appear between opening and locking, so the lock is tried a few times.
constexpr int kLockAttempts = 8;

std::string message(const std::string& what, const std::string& path, const std::string& doing,
                    int error) {
  return what + " " + shown_name(path) + " " + doing +
         (error != 0 ? std::string(": ") + std::strerror(error) : std::string());
}

// Writes all of `bytes` to `fd`; the errno of a failure, else 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // EINTR is a stop signal's (they are not restarted), and so is a write
    // to a pipe cut short while one has arrived: the write ends.
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0) return errno;
    if (static_cast<std::size_t>(wrote) < bytes.size() &&
        process_stop_signal().load(std::memory_order_relaxed) != 0) {
      return EINTR;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

// The file a write to `path` replaces: the file a symbolic link names.
std::string resolved_target(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : resolved.string();
}

// A hidden file beside `target`: "dir/.name" + `suffix`.
std::string beside(const std::string& target, const char* suffix) {
  const fs::path p(target);
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "." + std::string.
  std::string name(1, '.');
  name.append(p.filename().string()).append(suffix);
  return (p.parent_path() / name).string();
}

// The longest file name most file systems take (NAME_MAX).
constexpr std::size_t kLongestName = 255;

// The temporary file of `target`: one name per target. A name too long to
// take the temporary's dot and suffix gets a short one made of its digest.
std::string temporary_of(const std::string& target) {
  constexpr std::string_view kSuffix = ".swctt-part";
  const fs::path p(target);
  const std::string name = p.filename().string();
  if (1 + name.size() + kSuffix.size() <= kLongestName) return beside(target, kSuffix.data());
  return (p.parent_path() / (".swctt-" + sha256_hex(name).substr(0, 16) + ".part")).string();
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What names one file: its identity when it exists, else its resolved path.
std::string file_key(const std::string& path, std::optional<FileIdentity>& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    identity = FileIdentity{info.st_dev, info.st_ino};
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  identity.reset();
  std::error_code ec;
  const auto resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return "path " + (ec ? path : resolved.string());
}

}  // namespace

OutputFile::OutputFile(std::string what, std::string path)
    : what_(std::move(what)), path_(std::move(path)), target_(resolved_target(path_)) {
  const auto refuse = [&](const char* doing, int error) {
    throw Error(message(what_, path_, doing, error));
  };
  if (path_.empty() || path_.find('\0') != std::string::npos) {
    refuse("cannot be opened for writing", ENOENT);
  }
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) refuse("cannot be opened for writing", EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe cannot be replaced: it is written in place.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) refuse("cannot be opened for writing", errno);
    return;
  }
  const std::string temporary = temporary_of(target_);
  for (int attempt = 0; attempt < kLockAttempts && fd_ < 0; ++attempt) {
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) refuse("cannot be opened for writing", errno);
    // On a file system without locks the file is written unlocked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      refuse("is in use by another run", 0);
    }
    // The file locked must still be the one of that name: the run that held
    // it may have renamed it into its target or removed it meanwhile.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
        same_file(locked, named)) {
      if (!S_ISREG(locked.st_mode) || locked.st_nlink != 1) {
        ::close(fd);
        throw Error(message(what_, path_, "cannot be opened for writing", 0) + ": " +
                    shown_name(temporary) + " is in the way (not a plain file of its own)");
      }
      fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  if (fd_ < 0) refuse("is in use by another run", 0);
  // A stale temporary's contents go; nothing else has been changed yet.
  if (::ftruncate(fd_, 0) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    ::close(fd_);
    refuse("cannot be written", error);
  }
  temporary_ = temporary;
  // The new file takes the old one's permissions.
  if (exists) (void)::fchmod(fd_, existing.st_mode & 07777);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  // Removed while the lock is held, so that no other run takes it over half
  // removed.
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  ::close(fd_);
}

void OutputFile::fail(const char* doing, int error) {
  failed_ = true;
  throw Error(message(what_, path_, doing, error));
}

void OutputFile::flush() {
  if (pending_.empty()) return;
  const int error = write_all(fd_, pending_);
  pending_.clear();
  if (error != 0) fail("cannot be written", error);
}

void OutputFile::write(std::string_view bytes) {
  if (fd_ < 0 || committed_ || failed_) fail("cannot be written", EBADF);
  pending_.append(bytes);
  digest_->update(bytes);
  if (pending_.size() >= kFlushSize) flush();
}

void OutputFile::commit() {
  prepare();
  publish();
}

void OutputFile::prepare() {
  if (fd_ < 0 || committed_ || failed_ || prepared_) fail("cannot be written", EBADF);
  flush();
  if (!temporary_.empty() && ::fsync(fd_) != 0) fail("cannot be written", errno);
  prepared_ = true;
}

void OutputFile::publish() {
  if (fd_ < 0 || committed_ || failed_ || !prepared_) fail("cannot be written", EBADF);
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot be written", errno);
  }
  committed_ = true;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && temporary_.empty()) fail("cannot be written", errno);
}

void OutputFile::write_and_commit(std::string_view contents) {
  write(contents);
  commit();
}

ScratchFile::ScratchFile(const OutputFile& output) : what_(output.what()), path_(output.path()) {
  std::string pattern = beside(resolved_target(path_), ".XXXXXX");
  // Not beside a device (--plot /dev/stdout); and where there is no room
  // beside the file, the system's temporary folder serves as well.
  if (!output.in_place()) fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    pattern = (fs::temp_directory_path() / "swctt-scratch.XXXXXX").string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  }
  if (fd_ < 0) throw Error(message(what_, path_, "cannot be written", errno));
  ::unlink(pattern.c_str());
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ScratchFile::fail(int error) const {
  throw Error(message(what_, path_, "cannot be written", error));
}

void ScratchFile::flush() {
  const int error = write_all(fd_, pending_);
  pending_.clear();
  if (error != 0) fail(error);
}

void ScratchFile::write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kFlushSize) flush();
}

void ScratchFile::copy_to(OutputFile& output) {
  flush();
  if (::lseek(fd_, 0, SEEK_SET) != 0) fail(errno);
  std::string chunk(kFlushSize, '\0');
  for (;;) {
    const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno);
    if (got == 0) return;
    output.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
}

void check_distinct_outputs(const std::vector<NamedInput>& inputs,
                            const std::vector<NamedPath>& outputs) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::optional<FileIdentity> identity;
    keys.push_back(file_key(outputs[i].path, identity));
    for (const NamedInput& input : inputs) {
      if (identity && *identity == input.identity) {
        throw Error(outputs[i].option + " " + shown_name(outputs[i].path) + " is the " +
                    input.what + " " + shown_name(input.path));
      }
    }
    // A character device (/dev/null, a terminal) takes any number of
    // outputs; only a file can be written over by another output.
    struct stat info {};
    if (::stat(outputs[i].path.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
      keys.back() += " device output " + std::to_string(i);
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (keys[j] == keys[i]) {
        throw Error(outputs[j].option + " " + shown_name(outputs[j].path) + " and " +
                    outputs[i].option + " " + shown_name(outputs[i].path) + " are the same file");
      }
    }
  }
}

}  // namespace swctt
