/*
 * Opens and writes result files, turning failures into an Error that names the option and the
 * path, and checks that outputs differ from the deck and from each other. Opening empties an
 * existing file, so check_distinct_outputs has to run before any OutputFile is constructed.
 */
#include "cli/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "state/error.h"

namespace swctt {

namespace {

std::string in_quotes(const std::string& path) { return "'" + path + "'"; }

// What names one file: its identity when it exists, else its resolved path.
std::string file_key(const std::string& path, std::optional<FileIdentity>& identity) {
  struct stat info {};
  // stat follows symbolic links, so a link and its target, or two hard links, give the same device
  // and inode and hence the same key.
  if (::stat(path.c_str(), &info) == 0) {
    identity = FileIdentity{info.st_dev, info.st_ino};
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  identity.reset();
  std::error_code ec;
  // A path that does not exist yet is made absolute and normalised as far as possible, so "a.csv"
  // and "./a.csv" match. If that fails, the path as given is the key.
  const auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return "path " + (ec ? path : resolved.string());
}

}  // namespace

OutputFile::OutputFile(std::string what, std::string path)
    : what_(std::move(what)), path_(std::move(path)) {
  // Cleared so that an error left by an earlier call is not reported as the reason.
  errno = 0;
  stream_.open(path_, std::ios::binary | std::ios::trunc);
  if (!stream_.is_open()) {
    const int error = errno;
    throw Error(what_ + " " + in_quotes(path_) + " cannot be opened for writing" +
                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

void OutputFile::write_and_close(std::string_view contents) {
  errno = 0;
  stream_.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing flushes the buffer, and a full disk may show only then, so the state is tested after
  // it.
  stream_.close();
  if (stream_.fail()) {
    const int error = errno;
    throw Error(what_ + " " + in_quotes(path_) + " cannot be written" +
                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

void check_distinct_outputs(const FileIdentity& deck, const std::string& deck_name,
                            const std::vector<NamedPath>& outputs) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::optional<FileIdentity> identity;
    keys.push_back(file_key(outputs[i].path, identity));
    if (identity && *identity == deck) {
      throw Error(outputs[i].option + " " + in_quotes(outputs[i].path) + " is the input deck " +
                  in_quotes(deck_name));
    }
    // Comparing with earlier outputs only covers each pair once.
    for (std::size_t j = 0; j < i; ++j) {
      if (keys[j] == keys[i]) {
        throw Error(outputs[j].option + " " + in_quotes(outputs[j].path) + " and " +
                    outputs[i].option + " " + in_quotes(outputs[i].path) + " are the same file");
      }
    }
  }
}

}  // namespace swctt
