/*
 * Turns a result set's manifest into JSON and back, and tells by hashing which generation each
 * named file holds on disk. read_result_manifest does the hashing and fills `found`; whole() and
 * mixed_set_text() only judge that field, so they need a manifest that was read, not one just
 * built for writing, where `found` is still kMissing. manifest_text() works from the struct alone.
 */
#include "output/result_manifest.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "output/digest.h"
#include "output/json_text.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kKind = "swctt result set";

const char* found_text(FileGeneration found) {
  switch (found) {
    case FileGeneration::kCurrent:
      return "of this generation";
    case FileGeneration::kPrevious:
      return "of the previous generation";
    case FileGeneration::kOther:
      return "changed since";
    case FileGeneration::kMissing:
      return "missing";
  }
  return "";
}

}  // namespace

// A complete manifest that names no files counts as whole.
bool whole(const ResultSetManifest& manifest) {
  if (!manifest.complete) return false;
  for (const ManifestFile& file : manifest.files) {
    if (file.found != FileGeneration::kCurrent) return false;
  }
  return true;
}

std::string manifest_text(const ResultSetManifest& manifest) {
  json files = json::array();
  for (const ManifestFile& file : manifest.files) {
    // The ordered JSON type keeps keys as inserted, so equal manifests give equal text.
    json entry{{"name", file.name}, {"sha256", file.digest}};
    if (!manifest.complete) {
      // Null records that there was no earlier file. The reader takes a value that is not a string
      // as absent, so null comes back as an empty optional.
      entry["previous_sha256"] = file.previous_digest ? json(*file.previous_digest) : json();
    }
    files.push_back(entry);
  }
  json document{{"kind", kKind},
                {"state", manifest.complete ? "complete" : "committing"},
                {"generation", manifest.generation}};
  if (!manifest.complete) {
    document["previous_generation"] =
        manifest.previous_generation ? json(*manifest.previous_generation) : json();
  }
  document["files"] = files;
  return json_text(document);
}

ResultSetManifest read_result_manifest(const std::string& path) {
  const auto refuse = [&](const std::string& why) -> Error {
    return Error("result-set manifest " + shown_name(path) + " " + why);
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) throw refuse("cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error yields a discarded value, which is tested below before any
  // key is read.
  const json document = json::parse(text.str(), nullptr, false);
  const auto text_at = [&](const json& object, const char* key) -> std::string {
    // The order matters: on a const object, operator[] may only be used for a key that exists.
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
      throw refuse(std::string("is not a result set's manifest (no \"") + key + "\")");
    }
    return object[key].get<std::string>();
  };
  if (document.is_discarded() || text_at(document, "kind") != kKind) {
    throw refuse("is not a result set's manifest");
  }
  ResultSetManifest manifest;
  const std::string state = text_at(document, "state");
  if (state != "complete" && state != "committing") throw refuse("has an unknown state");
  manifest.complete = state == "complete";
  manifest.generation = text_at(document, "generation");
  if (document.contains("previous_generation") && document["previous_generation"].is_string()) {
    manifest.previous_generation = document["previous_generation"].get<std::string>();
  }
  if (!document.contains("files") || !document["files"].is_array()) {
    throw refuse("is not a result set's manifest (no \"files\")");
  }
  const fs::path folder = fs::path(path).parent_path();
  for (const json& entry : document["files"]) {
    ManifestFile file;
    file.name = text_at(entry, "name");
    file.digest = text_at(entry, "sha256");
    if (entry.contains("previous_sha256") && entry["previous_sha256"].is_string()) {
      file.previous_digest = entry["previous_sha256"].get<std::string>();
    }
    // An absolute name replaces the folder altogether under the path operator, so files outside
    // the manifest's folder tree are found too.
    file.path = (folder / file.name).string();
    const std::optional<std::string> digest = file_sha256_hex(file.path);
    if (!digest) {
      file.found = FileGeneration::kMissing;
    } else if (*digest == file.digest) {
      // The current digest is tested first, so a file whose bytes are the same in both generations
      // counts as current, renamed or not.
      file.found = FileGeneration::kCurrent;
    } else if (file.previous_digest && *digest == *file.previous_digest) {
      file.found = FileGeneration::kPrevious;
    } else {
      file.found = FileGeneration::kOther;
    }
    manifest.files.push_back(file);
  }
  return manifest;
}

std::optional<std::string> mixed_set_text(const ResultSetManifest& manifest) {
  if (whole(manifest)) return std::nullopt;
  std::string files;
  for (const ManifestFile& file : manifest.files) {
    // In a complete set only the files that differ are listed. After a cut commit the current ones
    // are listed as well, so the reader sees which files are new and which are old.
    if (file.found == FileGeneration::kCurrent && manifest.complete) continue;
    files += (files.empty() ? "" : ", ") + shown_name(file.name) + " " + found_text(file.found);
  }
  return std::string(manifest.complete ? "its files do not all hold the run's results"
                                       : "its last commit was cut between renames") +
         (files.empty() ? std::string() : ": " + files);
}

}  // namespace swctt
