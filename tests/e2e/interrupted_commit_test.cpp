// A run killed between two renames of its result files (a fault injected
// after each rename in turn) leaves each file either of the earlier run or
// of its own, and the manifest says which; the next run says the set was
// cut and makes it whole. For the scripted mode, the fit and the design.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "output/result_manifest.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

struct Mode {
  const char* name;
  const char* deck;                ///< a file of the source tree, run under two names
  std::vector<std::string> args;   ///< after the deck's name
  std::vector<std::string> files;  ///< in the order they are renamed
  std::string manifest;
};

std::vector<Mode> modes() {
  const std::string fit_data = source_file("docs/fit-example-measured.csv").string();
  return {
      {"scripted",
       "examples/two_layers.dat",
       {"--csv", "r", "--json", "r.json", "--plot", "r.svg"},
       {"r-response.csv", "r-layers.csv", "r.json", "r.svg"},
       "r-manifest.json"},
      {"fit",
       "docs/fit-example-base.dat",
       {"--data", fit_data, "--out", "o"},
       {"o-fit.json", "o-fitted.dat", "o-fit.csv", "o-fit.svg"},
       "o-manifest.json"},
      {"design",
       "examples/two_layers.dat",
       {"--check", "0", "--out", "p"},
       {"p-design.json", "p-design.csv", "p-design.svg"},
       "p-manifest.json"},
  };
}

// The command line of `mode` on the deck `deck`, through env(1) so that the
// fault can be set in the environment of the program alone.
std::vector<std::string> command(const Mode& mode, const std::string& deck, int kill_after) {
  std::vector<std::string> args{
      "SWCTT_TEST_KILL_AFTER_RENAME=" + (kill_after > 0 ? std::to_string(kill_after) : ""),
      swctt_binary()};
  if (std::string(mode.name) != "scripted") args.push_back(mode.name);
  args.insert(args.end(), {"--deck", deck});
  args.insert(args.end(), mode.args.begin(), mode.args.end());
  return args;
}

ProgramResult run(const TempDir& dir, const Mode& mode, const std::string& deck,
                  int kill_after = 0) {
  return run_with_pipes("/usr/bin/env", command(mode, deck, kill_after), "", dir.path());
}

std::map<std::string, std::string> contents(const TempDir& dir, const Mode& mode) {
  std::map<std::string, std::string> files;
  for (const std::string& name : mode.files) files[name] = dir.read(name);
  return files;
}

TEST(InterruptedCommit, EveryCutLeavesEachFileOldOrNewAndTheManifestSaysWhich) {
  for (const Mode& mode : modes()) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    // Two decks whose runs differ in every file: another well radius.
    std::string deck = read_file(source_file(mode.deck));
    dir.write("old.dat", deck);
    ASSERT_TRUE(deck.starts_with("0.25 "));
    dir.write("new.dat", deck.replace(0, 4, "0.30"));
    ASSERT_EQ(run(dir, mode, "new.dat").status, 0);
    const auto fresh = contents(dir, mode);
    ASSERT_EQ(run(dir, mode, "old.dat").status, 0);
    const auto earlier = contents(dir, mode);
    const std::string earlier_manifest = dir.read(mode.manifest);
    for (const std::string& name : mode.files)
      ASSERT_TRUE(fresh.at(name) != earlier.at(name)) << name;

    // Renames: the manifest (committing), each file, the manifest (complete).
    const int renames = static_cast<int>(mode.files.size()) + 2;
    for (int k = 1; k <= renames; ++k) {
      SCOPED_TRACE("killed after rename " + std::to_string(k));
      for (const auto& [name, text] : earlier) dir.write(name, text);
      dir.write(mode.manifest, earlier_manifest);
      const ProgramResult killed = run(dir, mode, "new.dat", k);
      ASSERT_EQ(killed.status, -1) << "not killed: " << killed.err;

      // Files renamed before the cut are new, the others old.
      const int renamed = std::min(k - 1, static_cast<int>(mode.files.size()));
      for (int i = 0; i < static_cast<int>(mode.files.size()); ++i) {
        const std::string& name = mode.files[static_cast<std::size_t>(i)];
        EXPECT_TRUE(dir.read(name) == (i < renamed ? fresh.at(name) : earlier.at(name))) << name;
      }
      const ResultSetManifest m = read_result_manifest((dir.path() / mode.manifest).string());
      EXPECT_EQ(m.complete, k == renames);
      ASSERT_EQ(m.files.size(), mode.files.size());
      for (int i = 0; i < static_cast<int>(mode.files.size()); ++i) {
        const ManifestFile& f = m.files[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.name, mode.files[static_cast<std::size_t>(i)]);
        EXPECT_EQ(f.found, i < renamed ? FileGeneration::kCurrent : FileGeneration::kPrevious)
            << f.name;
      }

      // The next run hears of a cut set, and leaves a whole one.
      const ProgramResult next = run(dir, mode, "new.dat");
      ASSERT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(next.err.find("its last commit was cut between renames") != std::string::npos,
                k < renames)
          << next.err;
      EXPECT_TRUE(whole(read_result_manifest((dir.path() / mode.manifest).string())));
      EXPECT_TRUE(contents(dir, mode) == fresh);
    }
  }
}

}  // namespace
}  // namespace swctt::test
