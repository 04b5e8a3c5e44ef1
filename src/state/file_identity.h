#pragma once

#include <sys/types.h>

namespace swctt {

/// Identity of an open file, to tell whether two open files are the same.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace swctt
