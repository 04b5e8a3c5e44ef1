#include "output/result_set.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <vector>

#include "output/digest.h"
#include "output/result_manifest.h"
#include "state/error.h"

namespace swctt {

namespace {

namespace fs = std::filesystem;

constexpr const char* kKillAfterVariable = "SWCTT_TEST_KILL_AFTER_RENAME";

std::optional<long> kill_after() {
  const char* value = std::getenv(kKillAfterVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  const long k = std::strtol(value, &end, 10);
  if (*end != '\0') return std::nullopt;
  return k;
}

// A set's generation is named by what it holds: the digest of its files'
// names and digests. Two runs that write the same bytes write the same
// manifest, as they write the same files.
std::string generation_of(const std::vector<ManifestFile>& files) {
  Sha256 digest;
  for (const ManifestFile& file : files) {
    digest.update(file.name);
    digest.update(std::string_view("\0", 1));
    digest.update(file.digest);
  }
  return digest.hex().substr(0, 16);
}

// `path` as named from the folder of `manifest`.
std::string name_from(const std::string& manifest, const std::string& path) {
  const fs::path folder = fs::absolute(manifest).lexically_normal().parent_path();
  const fs::path file = fs::absolute(path).lexically_normal();
  const fs::path relative = file.lexically_relative(folder);
  return relative.empty() ? file.string() : relative.string();
}

// The folder of the file `path`.
std::string folder_of(const std::string& path) {
  return fs::absolute(path).lexically_normal().parent_path().string();
}

// The renames in `folder` reach the disk (a power loss after the commit
// keeps them).
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

ResultSet::ResultSet(std::string manifest)
    : manifest_(std::move(manifest)), kill_after_(kill_after()) {
  if (!fs::exists(manifest_)) return;
  try {
    earlier_set_ = mixed_set_text(read_result_manifest(manifest_));
  } catch (const Error& error) {
    earlier_set_ = error.what();
  }
}

OutputFile& ResultSet::add(std::string what, std::string path) {
  return *files_.emplace_back(std::make_unique<OutputFile>(std::move(what), std::move(path)));
}

void ResultSet::renamed() {
  ++renames_;
  if (kill_after_ && renames_ == *kill_after_) ::raise(SIGKILL);
}

void ResultSet::commit() {
  // A device or a pipe written in place is no part of the set's generation:
  // its failure leaves the files that are replaced to be replaced, and is
  // thrown after them.
  std::exception_ptr in_place_failure;
  for (const auto& file : files_) {
    if (!file->in_place() || file->failed()) continue;
    try {
      file->commit();
    } catch (const Error&) {
      if (!in_place_failure) in_place_failure = std::current_exception();
    }
  }
  std::vector<OutputFile*> replaced;
  for (const auto& file : files_) {
    if (!file->in_place()) replaced.push_back(file.get());
  }
  for (OutputFile* file : replaced) file->prepare();
  if (replaced.size() < 2) {
    for (OutputFile* file : replaced) {
      file->publish();
      renamed();
    }
    if (in_place_failure) std::rethrow_exception(in_place_failure);
    return;
  }

  ResultSetManifest manifest;
  if (fs::exists(manifest_)) {
    try {
      const ResultSetManifest earlier = read_result_manifest(manifest_);
      if (earlier.complete) manifest.previous_generation = earlier.generation;
    } catch (const Error&) {
      // Not a manifest of ours: replaced like any earlier file.
    }
  }
  for (const OutputFile* file : replaced) {
    ManifestFile entry;
    entry.name = name_from(manifest_, file->path());
    entry.digest = file->digest();
    // What the file holds now is the generation before, whichever run wrote it.
    entry.previous_digest = file_sha256_hex(file->target());
    manifest.files.push_back(entry);
  }
  manifest.generation = generation_of(manifest.files);
  manifest.complete = false;
  OutputFile(std::string("result-set manifest"), manifest_)
      .write_and_commit(manifest_text(manifest));
  sync_folder(folder_of(manifest_));
  renamed();
  std::set<std::string> folders;
  for (OutputFile* file : replaced) {
    file->publish();
    folders.insert(folder_of(file->target()));
    renamed();
  }
  for (const std::string& folder : folders) sync_folder(folder);
  manifest.complete = true;
  OutputFile(std::string("result-set manifest"), manifest_)
      .write_and_commit(manifest_text(manifest));
  sync_folder(folder_of(manifest_));
  renamed();
  if (in_place_failure) std::rethrow_exception(in_place_failure);
}

}  // namespace swctt
