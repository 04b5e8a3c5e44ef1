// The files of a result set replace the earlier ones together, and its
// manifest tells a reader which run wrote each file it finds.
#include "output/result_set.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "output/digest.h"
#include "output/result_manifest.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// FIPS 180-2, appendix B.1: the digest of "abc".
constexpr const char* kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(Sha256, MatchesThePublishedExample) {
  EXPECT_EQ(sha256_hex("abc"), kAbcDigest);
  // Feeding the text in pieces must give the digest of the whole, wherever the cuts fall.
  Sha256 pieces;
  pieces.update("a");
  pieces.update("bc");
  EXPECT_EQ(pieces.hex(), kAbcDigest);
}

TEST(ResultSet, ReplacesEveryFileAndNamesEachInTheManifest) {
  const test::TempDir dir;
  dir.write("r-one.csv", "old one");
  dir.write("r-two.json", "old two");
  const std::string manifest = (dir.path() / "r-manifest.json").string();
  {
    ResultSet set(manifest);
    // The two result files exist already, but no manifest does, so there is no earlier set to
    // report on.
    EXPECT_FALSE(set.earlier_set());
    // The contents are "abc" so that the digest in the manifest can be compared with the published
    // one.
    set.add("CSV file", (dir.path() / "r-one.csv").string()).write("abc");
    set.add("JSON file", (dir.path() / "r-two.json").string()).write("two");
    set.commit();
  }
  EXPECT_EQ(dir.read("r-one.csv"), "abc");
  EXPECT_EQ(dir.read("r-two.json"), "two");
  const nlohmann::json written = nlohmann::json::parse(dir.read("r-manifest.json"));
  EXPECT_EQ(written["state"], "complete");
  // Files are listed in the order they were added, by their path relative to the manifest's
  // folder.
  EXPECT_EQ(written["files"][0]["name"], "r-one.csv");
  EXPECT_EQ(written["files"][0]["sha256"], kAbcDigest);
  const ResultSetManifest read = read_result_manifest(manifest);
  // Reading the manifest also digests the files on disk, and the set is whole because both still
  // match what was recorded.
  EXPECT_TRUE(whole(read));
  EXPECT_EQ(read.files.size(), 2u);
  EXPECT_FALSE(mixed_set_text(read));
  // A file changed since is no longer of the set.
  dir.write("r-two.json", "edited");
  // The manifest has to be read again, because the earlier result holds what was found before the
  // edit.
  const ResultSetManifest changed = read_result_manifest(manifest);
  EXPECT_FALSE(whole(changed));
  EXPECT_EQ(changed.files[1].found, FileGeneration::kOther);
  // The state is still "complete", so the text speaks of changed files and not of a cut commit.
  EXPECT_EQ(mixed_set_text(changed),
            "its files do not all hold the run's results: 'r-two.json' changed since");
}

TEST(ResultSet, ARenameThatFailsPartWayLeavesTheManifestCommitting) {
  const test::TempDir dir;
  dir.write("r-one.csv", "old one");
  std::filesystem::create_directory(dir.path() / "sub");
  dir.write("sub/r-two.csv", "old two");
  const std::string manifest = (dir.path() / "r-manifest.json").string();
  ResultSet set(manifest);
  set.add("CSV file", (dir.path() / "r-one.csv").string()).write("abc");
  // The folder must still exist here, since a target in a missing folder is refused as soon as it
  // is opened.
  set.add("CSV file", (dir.path() / "sub/r-two.csv").string()).write("new two");
  // The second file's folder goes before the commit: its rename fails.
  std::filesystem::remove_all(dir.path() / "sub");
  EXPECT_THROW(set.commit(), Error);
  // The first rename has already happened when the second fails, and it is not undone. The folder
  // is left with a mixed set, which the manifest has to describe.
  EXPECT_EQ(dir.read("r-one.csv"), "abc");
  const ResultSetManifest m = read_result_manifest(manifest);
  // The manifest on disk already says "committing" when the renames begin, so a failure between
  // them leaves a record of the unfinished commit.
  EXPECT_FALSE(m.complete);
  ASSERT_EQ(m.files.size(), 2u);
  EXPECT_EQ(m.files[0].found, FileGeneration::kCurrent);
  // The digest of the replaced contents is recorded as well. It lets a reader tell a file not yet
  // renamed from one that was edited.
  EXPECT_EQ(m.files[0].previous_digest, sha256_hex("old one"));
  EXPECT_EQ(m.files[1].name, "sub/r-two.csv");
  EXPECT_EQ(m.files[1].found, FileGeneration::kMissing);
}

TEST(ResultManifest, TellsEachFileOfACutCommitByItsDigest) {
  const test::TempDir dir;
  dir.write("new.csv", "abc");
  dir.write("old.csv", "old");
  dir.write("edited.csv", "neither");
  // Each entry stands for one outcome. The file on disk matches the new digest, matches the
  // previous one, matches neither, or is not there. A null previous digest leaves only the new one
  // to compare with.
  const nlohmann::json files = nlohmann::json::array({
      {{"name", "new.csv"}, {"sha256", kAbcDigest}, {"previous_sha256", sha256_hex("x")}},
      {{"name", "old.csv"}, {"sha256", sha256_hex("y")}, {"previous_sha256", sha256_hex("old")}},
      {{"name", "edited.csv"}, {"sha256", sha256_hex("z")}, {"previous_sha256", nullptr}},
      {{"name", "gone.csv"}, {"sha256", sha256_hex("w")}, {"previous_sha256", nullptr}},
  });
  // The manifest is written by hand in the state a commit has between its renames, so all four
  // outcomes can be shown at once.
  const nlohmann::json document{{"kind", "swctt result set"},
                                {"state", "committing"},
                                {"generation", "g2"},
                                {"previous_generation", "g1"},
                                {"files", files}};
  const std::string path = dir.write("m.json", document.dump()).string();
  const ResultSetManifest m = read_result_manifest(path);
  EXPECT_FALSE(m.complete);
  EXPECT_EQ(m.generation, "g2");
  EXPECT_EQ(m.previous_generation, "g1");
  ASSERT_EQ(m.files.size(), 4u);
  // "new.csv" holds "abc", whose digest is the entry's new one. "old.csv" holds "old", which
  // matches only the previous digest, so its rename had not happened.
  EXPECT_EQ(m.files[0].found, FileGeneration::kCurrent);
  EXPECT_EQ(m.files[1].found, FileGeneration::kPrevious);
  EXPECT_EQ(m.files[2].found, FileGeneration::kOther);
  EXPECT_EQ(m.files[3].found, FileGeneration::kMissing);
  EXPECT_EQ(mixed_set_text(m),
            "its last commit was cut between renames: 'new.csv' of this generation, 'old.csv' of "
            "the previous generation, 'edited.csv' changed since, 'gone.csv' missing");
  // A next set of the same manifest hears of it.
  const ResultSet next(path);
  // Opening a set on an existing manifest checks the files of the earlier one, and the finding is
  // kept for the caller in the same words.
  EXPECT_EQ(next.earlier_set(), mixed_set_text(m));
}

TEST(ResultManifest, RefusesWhatIsNotAManifest) {
  const test::TempDir dir;
  struct Case {
    int line;
    const char* text;
    const char* message;
  };
  // The third case lacks "files" as well as having an odd state, and the message names the state,
  // so the state is checked first.
  const Case cases[] = {
      {__LINE__, "not json", "is not a result set's manifest"},
      {__LINE__, R"({"kind": "other"})", "is not a result set's manifest"},
      {__LINE__, R"({"kind": "swctt result set", "state": "odd", "generation": "g"})",
       "has an unknown state"},
      {__LINE__, R"({"kind": "swctt result set", "state": "complete", "generation": "g"})",
       "is not a result set's manifest (no \"files\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path = dir.write("m.json", c.text).string();
    try {
      read_result_manifest(path);
      // This records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      // The whole message is compared, including the path, so that a user can see which manifest
      // was refused.
      EXPECT_EQ(error.what(), "result-set manifest '" + path + "' " + c.message);
    }
  }
}

}  // namespace
}  // namespace swctt
