// The laboratory export of docs/guide/measured-data.md, run as the guide
// shows it: the lines the guide quotes are what the program prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // How a line ends (LF, or CR LF on standard error) the guide cannot show.
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The guide's runs of the export: each command's arguments (quotes taken
// off) and the lines it shows, "..." for lines left out.
struct Shown {
  std::vector<std::string> args;
  std::vector<std::string> lines;
};

std::vector<Shown> runs_of_the_export() {
  const std::string command = "    $ ./build/swctt fit ";
  std::ifstream in(source_file("docs/guide/measured-data.md"));
  std::vector<Shown> runs;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(command) && line.find("lab-export-example.csv") != std::string::npos) {
      Shown run{{"fit"}, {}};
      std::istringstream words(line.substr(command.size()));
      for (std::string word; words >> word;) {
        if (word.starts_with('"')) {
          for (std::string more; !word.ends_with('"') && words >> more;) word += " " + more;
          word = word.substr(1, word.size() - 2);
        }
        run.args.push_back(word);
      }
      runs.push_back(run);
      inside = true;
    } else if (inside) {
      if (!line.starts_with("    ")) {
        inside = false;
        continue;
      }
      runs.back().lines.push_back(line.substr(4));
    }
  }
  return runs;
}

TEST(MeasuredDataGuide, TheExportReadsAsTheGuideShows) {
  const std::vector<Shown> runs = runs_of_the_export();
  ASSERT_EQ(runs.size(), 2u) << "the guide shows the export refused, then read";
  for (const Shown& run : runs) {
    SCOPED_TRACE(run.lines.front());
    TempDir dir;
    fs::create_symlink(source_file("docs"), dir.path() / "docs");
    fs::create_directory(dir.path() / "out");
    const auto r = run_with_pipes(swctt_binary(), run.args, "", dir.path());
    std::vector<std::string> printed = lines_of(r.err);
    for (const std::string& line : lines_of(r.out)) printed.push_back(line);
    // The guide's lines, in order, each "..." standing for any run of lines.
    std::size_t at = 0;
    for (const std::string& line : run.lines) {
      if (line == "..." || line.starts_with("    ...")) continue;
      while (at < printed.size() && printed[at] != line) ++at;
      EXPECT_LT(at, printed.size()) << "not printed in order: " << line << "\n" << r.out << r.err;
      if (at < printed.size()) ++at;
    }
    EXPECT_EQ(r.status, run.lines.front().starts_with("swctt fit:") ? 1 : 0) << r.err;
  }
}

}  // namespace
}  // namespace swctt::test
