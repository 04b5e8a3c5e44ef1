#include "command/standard_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "state/stop_signal.h"

namespace swctt {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

StandardOutputBuffer::StandardOutputBuffer(int descriptor)
    : descriptor_(descriptor), buffer_(kBufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutputBuffer::~StandardOutputBuffer() { write_out(); }

bool StandardOutputBuffer::write_out() {
  const char* next = pbase();
  const char* const end = pptr();
  while (error_ == 0 && next < end) {
    std::size_t size = static_cast<std::size_t>(end - next);
    // Once the run is asked to stop, it writes only what the reader has
    // room for (PIPE_BUF bytes fit where poll sees room), never waiting.
    if (process_stop_signal().load(std::memory_order_relaxed) != 0) {
      pollfd room{descriptor_, POLLOUT, 0};
      if (::poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0) {
        error_ = EINTR;
        break;
      }
      size = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t written = ::write(descriptor_, next, size);
    if (written > 0) next += written;
    // A write cut short by another signal is taken up again.
    if (written < 0 && errno != EINTR) error_ = errno;
  }
  // What could not be written is dropped: the stream has failed.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c) {
  if (!write_out()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardOutputBuffer::sync() { return write_out() ? 0 : -1; }

}  // namespace swctt
