#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// Builds one self-contained HTML page, section by section: headings,
/// paragraphs, tables, preformatted text and charts inline as SVG, with a
/// style sheet of its own that prints cleanly to PDF (A4, no page break
/// inside a chart or a table row). Every text handed in is escaped here.
class HtmlDocument {
 public:
  explicit HtmlDocument(std::string title);

  void heading(int level, std::string_view text);
  void paragraph(std::string_view text);
  /// A paragraph that stands out: the headline of a report.
  void headline(std::string_view text);
  /// Warnings, each on its own line, marked as warnings.
  void warnings(const std::vector<std::string>& items);
  void list(const std::vector<std::string>& items);
  /// A table with a header row; cells that look like numbers are right-aligned.
  void table(const std::vector<std::string>& header,
             const std::vector<std::vector<std::string>>& rows);
  void preformatted(std::string_view text);
  /// An SVG document (with or without its XML declaration) as a figure with
  /// a caption; its ids are made unique within the page.
  void figure(std::string_view svg, std::string_view caption);

  /// The finished page.
  std::string finish();

 private:
  std::string title_;
  std::string body_;
  int figures_ = 0;
};

}  // namespace swctt
