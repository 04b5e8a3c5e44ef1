#include "report/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

ReportFile::ReportFile(const std::string& path, std::optional<FileIdentity> deck) : path_(path) {
  const auto refuse = [&](const std::string& why) {
    throw Error("report file " + shown_name(path_) + " " + why);
  };
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) refuse(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    ::close(fd_);
    refuse(std::string("cannot be opened: ") + std::strerror(error));
  }
  if (deck && FileIdentity{info.st_dev, info.st_ino} == *deck) {
    ::close(fd_);
    refuse("cannot be opened: it is the input deck");
  }
  regular_ = S_ISREG(info.st_mode);
  // One run writes a report at a time; the lock goes with the descriptor.
  // A device (/dev/null) is no report of its own and is not locked; on a
  // file system without locks the report is written unlocked.
  if (regular_ && ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd_);
    refuse("is in use by another run");
  }
  pending_.reserve(kFlushSize * 2);
}

ReportFile::~ReportFile() {
  if (fd_ < 0) return;
  if (!failed_) {
    try {
      flush();
    } catch (const Error&) {
      // The run is already ending through another failure; keep that one.
    }
  }
  ::close(fd_);
}

void ReportFile::fail(int error) {
  failed_ = true;
  throw Error("report file " + shown_name(path_) + " cannot be written: " + std::strerror(error));
}

void ReportFile::start() {
  // The old contents go only now, with the first record.
  if (regular_ && ::ftruncate(fd_, 0) != 0) fail(errno);
  started_ = true;
}

void ReportFile::append(std::string_view bytes) {
  if (failed_) return;
  pending_.append(bytes);
  if (!started_) {
    start();
    flush();
  } else if (pending_.size() >= kFlushSize) {
    flush();
  }
}

void ReportFile::flush() {
  if (failed_) return;
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(wrote);
  }
  pending_.clear();
}

void ReportFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail(errno);
}

}  // namespace swctt
