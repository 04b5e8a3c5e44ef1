#pragma once

#include <optional>
#include <string>
#include <vector>

namespace swctt {

/// Which run wrote a file of a result set, as its manifest tells by digest.
enum class FileGeneration {
  kCurrent,   ///< the manifest's generation
  kPrevious,  ///< the generation before it (a commit was cut between renames)
  kOther,     ///< neither: a file changed or replaced since
  kMissing,   ///< no such file
};

/// A file of a result set, as the manifest names it and as it is found.
struct ManifestFile {
  std::string name;    ///< relative to the manifest's folder
  std::string path;    ///< where the file is: the manifest's folder and the name
  std::string digest;  ///< SHA-256 (hex) of the manifest's generation
  std::optional<std::string> previous_digest;  ///< of the generation before, while committing
  FileGeneration found = FileGeneration::kMissing;
};

/// A result set's manifest, with what its files are found to hold.
struct ResultSetManifest {
  std::string generation;
  std::optional<std::string> previous_generation;
  /// Every file was renamed into place: the files named hold the
  /// generation unless changed since. False while a commit is under way
  /// (or was cut): each file is then of one generation or the other.
  bool complete = false;
  std::vector<ManifestFile> files;
};

/// Whether the set is whole: the manifest is complete and every file holds
/// its generation.
bool whole(const ResultSetManifest& manifest);

/// Reads the manifest `path` and checks each file it names against its
/// digests. Throws swctt::Error naming the manifest when it cannot be read
/// or is not a result set's manifest.
ResultSetManifest read_result_manifest(const std::string& path);

/// The manifest's text (JSON) for `manifest` (whose `found` and `path` are
/// not written).
std::string manifest_text(const ResultSetManifest& manifest);

/// What a reader should know of a set that is not whole, in a sentence
/// naming each file that does not hold the manifest's generation; none for
/// a whole set.
std::optional<std::string> mixed_set_text(const ResultSetManifest& manifest);

}  // namespace swctt
