#include "input/deck_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace swctt {

std::unique_ptr<DeckFile> DeckFile::open(const std::string& path, int& status) {
  // A name with a NUL in it names no file.
  if (path.empty() || path.find('\0') != std::string::npos) {
    status = ENOENT;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    status = errno;
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    status = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return nullptr;
  }
  status = 0;
  return std::unique_ptr<DeckFile>(new DeckFile(fd, FileIdentity{info.st_dev, info.st_ino}));
}

DeckFile::DeckFile(int fd, FileIdentity identity)
    : fd_(fd), identity_(identity), buffer_(fd), stream_(&buffer_) {}

DeckFile::~DeckFile() { ::close(fd_); }

DeckFile::Buffer::int_type DeckFile::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // EINTR is a stop signal's (they are not restarted): the reading ends,
  // and the run with it.
  const ssize_t got = ::read(fd_, data_.data(), data_.size());
  if (got <= 0) return traits_type::eof();
  setg(data_.data(), data_.data(), data_.data() + got);
  return traits_type::to_int_type(*gptr());
}

}  // namespace swctt
