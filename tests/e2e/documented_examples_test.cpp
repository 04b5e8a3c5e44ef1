// The deck runs the README and the guide show, run as shown: the scripted
// example prints what the pages say it prints (its warnings included), and
// a console reply longer than 20 characters is cut as they say.
#include <gtest/gtest.h>

#include <algorithm>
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
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// An example on a page: the command after "$ mkdir -p out && ./build/swctt"
// and the lines it prints, up to the blank line that ends the block.
struct PageExample {
  std::vector<std::string> args;
  std::vector<std::string> printed;
};

PageExample scripted_example(const std::string& page) {
  const std::string command = "    $ mkdir -p out && ./build/swctt --deck examples/two_layers.dat";
  std::ifstream in(source_file(page));
  PageExample example;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside && line.starts_with(command)) {
      inside = true;
      example.args = words_of(line.substr(line.find("./build/swctt") + 13));
    } else if (inside) {
      if (!line.starts_with("    ")) break;
      example.printed.push_back(line.substr(4));
    }
  }
  return example;
}

TEST(DocumentedExamples, TheScriptedRunPrintsWhatThePagesShow) {
  for (const char* page : {"README.md", "docs/guide/running.md"}) {
    SCOPED_TRACE(page);
    const PageExample example = scripted_example(page);
    ASSERT_FALSE(example.args.empty()) << "no scripted example of examples/two_layers.dat";
    TempDir dir;
    fs::create_symlink(source_file("examples"), dir.path() / "examples");
    fs::create_directory(dir.path() / "out");
    const auto r = run_with_pipes(swctt_binary(), example.args, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The warnings on standard error come before the summary on standard
    // output, as on a terminal.
    std::vector<std::string> printed = lines_of(r.err);
    for (const std::string& line : lines_of(r.out)) printed.push_back(line);
    EXPECT_EQ(printed, example.printed);
    EXPECT_TRUE(dir.exists("out/run.json"));
  }
}

// The design guide's examples on the field model: each command after "$
// ./build/swctt design" with --schedule, and the lines shown after it ("..."
// stands for lines left out), up to the next command or the block's end.
std::vector<PageExample> field_design_examples(const std::string& page) {
  const std::string command = "    $ ./build/swctt design ";
  std::ifstream in(source_file(page));
  std::vector<PageExample> examples;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(command) && line.find("--schedule") != std::string::npos) {
      examples.push_back({words_of(line.substr(line.find("./build/swctt") + 13)), {}});
      inside = true;
    } else if (inside && line.starts_with("    ") && !line.starts_with("    $")) {
      if (line.find_first_not_of(' ') != line.find("...")) {
        examples.back().printed.push_back(line.substr(4));
      }
    } else {
      inside = false;
    }
  }
  return examples;
}

TEST(DocumentedExamples, TheFieldModelsDesignsPrintWhatTheGuideShows) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "some ten seconds of processor time around the well: run in the release tree";
#endif
  const std::vector<PageExample> examples = field_design_examples("docs/guide/design.md");
  ASSERT_GE(examples.size(), 3u);
  TempDir dir;
  fs::create_symlink(source_file("examples"), dir.path() / "examples");
  fs::create_symlink(source_file("docs"), dir.path() / "docs");
  fs::create_directory(dir.path() / "out");
  for (const PageExample& example : examples) {
    std::string shown;
    for (const std::string& word : example.args) shown += word + " ";
    SCOPED_TRACE(shown);
    const auto r = run_with_pipes(swctt_binary(), example.args, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The shown lines, in their order, among those printed.
    const std::vector<std::string> printed = lines_of(r.out);
    auto next = printed.begin();
    for (const std::string& line : example.printed) {
      next = std::find(next, printed.end(), line);
      ASSERT_NE(next, printed.end()) << "not printed (in this order): " << line << "\n" << r.out;
    }
  }
}

TEST(DocumentedExamples, AConsoleReplyIsCutToTwentyCharacters) {
  TempDir dir;
  fs::create_directory(dir.path() / "examples");
  std::ifstream deck(source_file("examples/two_layers.dat"), std::ios::binary);
  std::ostringstream deck_text;
  deck_text << deck.rdbuf();
  // The first 20 characters of the reply below.
  dir.write("examples/two_layers_", deck_text.str());
  const auto r = run_with_pipes(swctt_binary(), {}, "examples/two_layers_of_the_north_field.dat\n",
                                dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.path() / "DUNMOL.OUT"),
            read_file(source_file("tests/e2e/golden/two_layers.out")));
}

}  // namespace
}  // namespace swctt::test
