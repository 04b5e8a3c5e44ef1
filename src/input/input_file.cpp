/*
 * Opens an input by path and, on request, reads it whole together with its file's identity. The
 * whole read goes through the plain open, so both report an unopenable path alike, as an Error
 * naming the input.
 */
#include "input/input_file.h"

#include <sys/stat.h>

#include <cstring>

#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

[[noreturn]] void refuse_size(const std::string& path, const std::string& what) {
  throw Error(what + " " + shown_name(path) + " is larger than " +
              std::to_string(kMostInputBytes >> 20) + " MiB, the most read whole");
}

}  // namespace

std::unique_ptr<DeckFile> open_input(const std::string& path, const std::string& what) {
  int status = 0;
  std::unique_ptr<DeckFile> file = DeckFile::open(path, status);
  if (!file) {
    throw Error(what + " " + shown_name(path) + " cannot be opened: " + std::strerror(status));
  }
  return file;
}

InputText read_input(const std::string& path, const std::string& what) {
  const std::unique_ptr<DeckFile> file = open_input(path, what);
  // A regular file too large is refused before it is read.
  struct stat info {};
  // Only a regular file's st_size tells its length; after a failed stat, or for a pipe or device,
  // the loop's own count decides.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) > kMostInputBytes) {
    refuse_size(path, what);
  }
  InputText input{std::string(), file->identity()};
  std::streambuf& in = *file->stream().rdbuf();
  std::string chunk(1 << 16, '\0');
  for (;;) {
    const std::streamsize got = in.sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (got <= 0) break;
    // Tested before the append, so the text never passes the limit, even when the file grows while
    // it is read.
    if (input.text.size() + static_cast<std::size_t>(got) > kMostInputBytes) {
      refuse_size(path, what);
    }
    input.text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return input;
}

}  // namespace swctt
