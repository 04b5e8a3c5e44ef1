#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace swctt::test {

/// Caps the size of the files that processes started while it lives may
/// write (RLIMIT_FSIZE is inherited), with SIGXFSZ ignored (also inherited
/// through exec), so that a write past the cap fails with EFBIG: a device
/// that fills up at a chosen byte. With `ignore_signal` false, SIGXFSZ
/// keeps its default action (the end of the process), as under `ulimit -f`.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes, bool ignore_signal = true) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};

}  // namespace swctt::test
