#pragma once

#include <streambuf>
#include <vector>

namespace swctt {

/// A buffer over a file descriptor (standard output) that writes with
/// write(2) and gives up once a stop signal has arrived: a write into a pipe
/// that no one reads, cut short by the signal, is not taken up again, so the
/// first signal ends the run. A failed write (EPIPE, ENOSPC, EFBIG) makes
/// the stream fail, its errno kept in error().
class StandardOutputBuffer : public std::streambuf {
 public:
  explicit StandardOutputBuffer(int descriptor);
  ~StandardOutputBuffer() override;
  StandardOutputBuffer(const StandardOutputBuffer&) = delete;
  StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

  /// The errno of the write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_out();

  int descriptor_;
  std::vector<char> buffer_;
  int error_ = 0;
};

}  // namespace swctt
