// docs/reference/report.md describes every report record; its layout column
// must be the catalogue's layout, in the notation the page explains.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "report/catalogue.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// g++ 12 warns of overlapping copies (a false -Wrestrict) in chains of
// string +; the text is appended piece by piece instead.
std::string notation(const Element& e) {
  std::string text;
  switch (e.kind) {
    case ElementKind::kText:
      text.append(1, '"').append(e.text).append(1, '"');
      break;
    case ElementKind::kNewLine:
      text = "/";
      break;
    case ElementKind::kTab:
      text.append("T").append(std::to_string(e.column));
      break;
    case ElementKind::kCount:
      text.append("I").append(std::to_string(e.width));
      break;
    case ElementKind::kFixed:
    case ElementKind::kGeneral:
      text.append(e.kind == ElementKind::kFixed ? "F" : "G")
          .append(std::to_string(e.width))
          .append(".")
          .append(std::to_string(e.decimals));
      break;
  }
  return text;
}

std::string notation(const Layout& layout) {
  std::string text;
  for (const Element& e : layout) {
    if (!text.empty()) text.append(", ");
    text.append(notation(e));
  }
  return text;
}

// The page's rows "| R<n> | `layout` | ...", by record number.
std::map<int, std::string> page_layouts() {
  std::ifstream in(test::source_file("docs/reference/report.md"));
  std::map<int, std::string> layouts;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| R")) continue;
    const auto number_end = line.find(' ', 3);
    const auto from = line.find("| `", number_end);
    const auto to = line.find("` |", from);
    if (from == std::string::npos || to == std::string::npos) continue;
    layouts[std::stoi(line.substr(3, number_end - 3))] = line.substr(from + 3, to - from - 3);
  }
  return layouts;
}

TEST(ReportRecordsPage, ShowsEveryRecordWithItsLayout) {
  const std::map<int, std::string> layouts = page_layouts();
  EXPECT_EQ(layouts.size(), 30u);
  for (int n = 1; n <= 30; ++n) {
    const std::string name = std::string("R").append(std::to_string(n));
    SCOPED_TRACE(name);
    const auto row = layouts.find(n);
    ASSERT_NE(row, layouts.end()) << "docs/reference/report.md has no row for it";
    const std::string layout = notation(layout_of(static_cast<Record>(n)));
    EXPECT_EQ(row->second, layout)
        << "its row should read: | " << name << " | `" << layout << "` | ...";
  }
}

}  // namespace
}  // namespace swctt
