#pragma once

#include <sys/types.h>

#include <array>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "state/file_identity.h"

namespace swctt {

/// An input deck opened for reading. Reading is buffered; a read error of
/// the device ends the stream like the end of the deck.
class DeckFile {
 public:
  /// Opens an existing regular file (or other readable non-directory file)
  /// for reading. Returns nullptr and sets `status` to the errno-style
  /// reason when it cannot be opened; status 0 otherwise.
  static std::unique_ptr<DeckFile> open(const std::string& path, int& status);

  ~DeckFile();
  DeckFile(const DeckFile&) = delete;
  DeckFile& operator=(const DeckFile&) = delete;

  /// The deck's contents.
  std::istream& stream() { return stream_; }

  /// The open file's identity.
  FileIdentity identity() const { return identity_; }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd) : fd_(fd) {}

   protected:
    int_type underflow() override;

   private:
    int fd_;
    std::array<char, 1 << 16> data_{};
  };

  DeckFile(int fd, FileIdentity identity);

  int fd_;
  FileIdentity identity_;
  Buffer buffer_;
  std::istream stream_;
};

}  // namespace swctt
