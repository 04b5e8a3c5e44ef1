#include "report/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "state/error.h"
#include "state/shown_text.h"
#include "state/stop_signal.h"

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
  // A write cut short (a full disk, a file-size limit) leaves part of a
  // line: the report ends at its last whole line.
  if (regular_) (void)::ftruncate(fd_, static_cast<off_t>(line_end_));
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
    // EINTR is a stop signal's (the scripted mode's handlers do not
    // restart): the write ends.
    const ssize_t wrote = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0) fail(errno);
    // A write to a pipe that a stop signal cut short ends too.
    const bool stopped = process_stop_signal().load(std::memory_order_relaxed) != 0;
    // The last line end written, where a failure cuts the report.
    const std::string_view chunk(pending_.data() + done, static_cast<std::size_t>(wrote));
    if (const std::size_t end = chunk.rfind('\n'); end != std::string_view::npos) {
      line_end_ = written_ + end + 1;
    }
    written_ += static_cast<std::size_t>(wrote);
    done += static_cast<std::size_t>(wrote);
    if (stopped && done < pending_.size()) fail(EINTR);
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
