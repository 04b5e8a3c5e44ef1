/*
 * Collects a page as HTML text. Each section method appends its markup to body_, so sections
 * appear in the order of the calls, and finish() wraps the result in the head, style and title.
 * Plain text passes through xml_escape as it is added; the title is escaped in finish(). The SVG
 * given to figure() goes in as markup, not escaped, so it must already be well formed. finish()
 * changes nothing, so more sections may follow and the page can be built again.
 */
#include "output/html_document.h"

#include <cctype>

#include "output/svg_document.h"

namespace swctt {

namespace {

// Sized for A4 on screen and paper alike: the charts scale to the text's
// width, and nothing is wider than the page.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 14mm 12mm; }
html { background: #fff; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10.5pt; color: #111;
       max-width: 186mm; margin: 0 auto; padding: 8mm 4mm; line-height: 1.35; }
h1 { font-size: 17pt; margin: 0 0 4mm; }
h2 { font-size: 13pt; margin: 7mm 0 2mm; border-bottom: 1px solid #999; break-after: avoid; }
h3 { font-size: 11pt; margin: 4mm 0 1mm; break-after: avoid; }
p { margin: 1.5mm 0; }
p.headline { font-size: 12pt; font-weight: bold; background: #f1f4f8; border-left: 4px solid #1f77b4;
             padding: 2mm 3mm; }
ul.warnings { padding-left: 5mm; }
ul.warnings li { color: #8a2800; margin: 1mm 0; }
table { border-collapse: collapse; margin: 2mm 0; font-size: 9pt; max-width: 100%; }
th, td { border: 1px solid #bbb; padding: 0.6mm 1.8mm; text-align: left; vertical-align: top;
         overflow-wrap: break-word; }
td:first-child { white-space: nowrap; }
th { background: #eee; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr { break-inside: avoid; }
pre { font-size: 7.5pt; white-space: pre-wrap; overflow-wrap: anywhere; background: #f7f7f7;
      padding: 2mm; border: 1px solid #ddd; }
figure { margin: 3mm 0; break-inside: avoid; }
figure svg { display: block; width: 100%; height: auto; }
figcaption { font-size: 9pt; color: #333; margin-top: 1mm; }
)";

// Decides by characters alone, without parsing: "1.5e-05", "7.91 %" and "0.2461 .. 0.2545" count
// as numbers, "n/a" and "inf" do not. The first character must be a digit, '-' or '.', so that a
// word made of the letter e or a lone '%' is not taken for one.
bool looks_numeric(const std::string& cell) {
  if (cell.empty()) return false;
  for (const char c : cell) {
    // isdigit is undefined for negative values, which the bytes of non-ASCII text can be where
    // char is signed.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-' && c != '+' &&
        c != 'e' && c != 'E' && c != ' ' && c != '%') {
      return false;
    }
  }
  return std::isdigit(static_cast<unsigned char>(cell.front())) != 0 || cell.front() == '-' ||
         cell.front() == '.';
}

// The search goes on behind the inserted text. figure() needs this, as its replacements contain
// the very text searched for and would otherwise be found again without end. `from` must not be
// empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

HtmlDocument::HtmlDocument(std::string title) : title_(std::move(title)) {}

void HtmlDocument::heading(int level, std::string_view text) {
  // Levels are clamped to the three that the style sheet covers: 0 gives h1 and 7 gives h3.
  const char digit = static_cast<char>('0' + (level < 1 ? 1 : level > 3 ? 3 : level));
  body_.append("<h").append(1, digit).append(">");
  body_.append(xml_escape(text)).append("</h").append(1, digit).append(">\n");
}

void HtmlDocument::paragraph(std::string_view text) {
  body_ += "<p>" + xml_escape(text) + "</p>\n";
}

void HtmlDocument::headline(std::string_view text) {
  body_ += "<p class=\"headline\">" + xml_escape(text) + "</p>\n";
}

void HtmlDocument::warnings(const std::vector<std::string>& items) {
  // No items, no output: an empty list element would still take up space on the page.
  if (items.empty()) return;
  body_ += "<ul class=\"warnings\">\n";
  for (const std::string& item : items) body_ += "<li>warning: " + xml_escape(item) + "</li>\n";
  body_ += "</ul>\n";
}

void HtmlDocument::list(const std::vector<std::string>& items) {
  if (items.empty()) return;
  body_ += "<ul>\n";
  for (const std::string& item : items) body_ += "<li>" + xml_escape(item) + "</li>\n";
  body_ += "</ul>\n";
}

void HtmlDocument::table(const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows) {
  body_ += "<table>\n<tr>";
  for (const std::string& cell : header) body_ += "<th>" + xml_escape(cell) + "</th>";
  body_ += "</tr>\n";
  for (const std::vector<std::string>& row : rows) {
    body_ += "<tr>";
    for (const std::string& cell : row) {
      // The class is chosen cell by cell, so one column can mix right-aligned numbers with
      // left-aligned text.
      body_ +=
          (looks_numeric(cell) ? "<td class=\"number\">" : "<td>") + xml_escape(cell) + "</td>";
    }
    body_ += "</tr>\n";
  }
  body_ += "</table>\n";
}

void HtmlDocument::preformatted(std::string_view text) {
  body_ += "<pre>" + xml_escape(text) + "</pre>\n";
}

void HtmlDocument::figure(std::string_view svg, std::string_view caption) {
  std::string inline_svg(svg);
  // An XML declaration may stand only at the start of an XML document, not inside a page.
  if (inline_svg.rfind("<?xml", 0) == 0) inline_svg.erase(0, inline_svg.find("?>") + 2);
  // The charts' clip paths are named alike in every chart: give each
  // figure's names its own prefix. Text is escaped, so a quote before these
  // is always an attribute's.
  std::string prefix("f");
  // Counted up for each figure, so even the same chart added twice gets different names.
  prefix.append(std::to_string(++figures_)).append("-");
  // Names and the references to them must change together, or a clip path would no longer be
  // found: in the first figure id="a" becomes id="f1-a" and "url(#a)" becomes "url(#f1-a)".
  replace_all(inline_svg, "id=\"", "id=\"" + prefix);
  replace_all(inline_svg, "\"url(#", "\"url(#" + prefix);
  body_ += "<figure>\n" + inline_svg + "\n";
  if (!caption.empty()) body_ += "<figcaption>" + xml_escape(caption) + "</figcaption>\n";
  body_ += "</figure>\n";
}

std::string HtmlDocument::finish() {
  // kStyle goes in unescaped because HTML reads a style element as raw text, where entities are
  // not decoded.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         xml_escape(title_) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
         xml_escape(title_) + "</h1>\n" + body_ + "</body>\n</html>\n";
}

}  // namespace swctt
