// Every relative link of the README and of docs/ leads to a file that exists
// and, with a #fragment, to a heading of that page: pages move, headings
// change, and a reader should not meet a dead link.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

// The anchor a heading gets: lower case, blanks to hyphens, punctuation
// other than hyphens and underscores dropped (as GitHub makes them).
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(u));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> anchors_of(const fs::path& page) {
  std::set<std::string> anchors;
  std::ifstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("#")) anchors.insert(anchor_of(line.substr(line.find(' ') + 1)));
  }
  return anchors;
}

std::vector<fs::path> pages() {
  std::vector<fs::path> pages = {source_file("README.md")};
  for (const auto& entry : fs::recursive_directory_iterator(source_file("docs"))) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  return pages;
}

// The targets of the Markdown links "](target)" of a line (a target holds
// no blank and no closing parenthesis). Without std::regex: GCC's warnings
// about its internals fail the sanitizers' build.
std::vector<std::string> link_targets(const std::string& line) {
  std::vector<std::string> targets;
  for (std::size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 1)) {
    const std::size_t from = at + 2;
    const std::size_t to = line.find_first_of(") \t", from);
    if (to == std::string::npos || to == from || line[to] != ')') continue;
    targets.push_back(line.substr(from, to - from));
  }
  return targets;
}

TEST(DocumentationLinks, EveryRelativeLinkLeadsToAPageAndItsHeading) {
  int links = 0;
  for (const fs::path& page : pages()) {
    std::ifstream in(page);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      for (const std::string& target : link_targets(line)) {
        if (target.starts_with("http://") || target.starts_with("https://")) continue;
        ++links;
        SCOPED_TRACE(page.string() + ":" + std::to_string(number) + ": " + target);
        const auto hash = target.find('#');
        const fs::path file = hash == 0 ? page : page.parent_path() / target.substr(0, hash);
        ASSERT_TRUE(fs::exists(file)) << "no such file";
        if (hash != std::string::npos) {
          EXPECT_EQ(anchors_of(file).count(target.substr(hash + 1)), 1u) << "no such heading";
        }
      }
    }
  }
  EXPECT_GT(links, 20) << "the pages should link to each other";
}

}  // namespace
}  // namespace swctt::test
