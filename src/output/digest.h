#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace swctt {

/// The SHA-256 digest of a byte stream, fed piece by piece: what a result
/// set's manifest records of each file, so that a reader can tell which run
/// wrote the file it holds.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  /// The digest of everything fed so far, 64 lower-case hex digits.
  std::string hex() const;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

/// The SHA-256 digest of `bytes`, 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

/// The SHA-256 digest of the file `path`, 64 lower-case hex digits; none
/// when the file cannot be read.
std::optional<std::string> file_sha256_hex(const std::string& path);

}  // namespace swctt
