/*
 * Builds SVG text by appending to one string, so elements appear in the order of the calls.
 * start_tag() leaves its tag unfinished, and the caller ends it as self-closing, as an open group
 * or around text content. Attribute values and text content pass through xml_escape() once, at the
 * moment they are written, so callers hand them in raw; element and attribute names go out as
 * given. A document built with a size ends with finish(), a piece built without one with take().
 */
#include "output/svg_document.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char c = text.front();
    std::size_t used = 1;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, count
        // as control characters and turn every multibyte character into "?".
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += '?';  // a control character has no place in an XML document
        } else if ((used = utf8_length(text)) == 0) {
          out += '?';  // not UTF-8 (a file name in another encoding)
          // The failed test left used at 0, and without a step of one byte the loop would never
          // end.
          used = 1;
        } else {
          out.append(text.substr(0, used));
        }
    }
    text.remove_prefix(used);
  }
  return out;
}

SvgDocument::SvgDocument(double width, double height) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  start_tag("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"width", fixed_text(width, 2)},
                    {"height", fixed_text(height, 2)},
                    {"viewBox", "0 0 " + fixed_text(width, 2) + " " + fixed_text(height, 2)},
                    {"font-family", "DejaVu Sans, Arial, Helvetica, sans-serif"},
                    {"font-size", "12"}});
  out_ += ">\n";
}

void SvgDocument::start_tag(std::string_view name, const std::vector<Attribute>& attributes) {
  out_ += '<';
  out_ += name;
  for (const auto& [key, value] : attributes) {
    out_ += ' ';
    out_ += key;
    out_ += "=\"";
    out_ += xml_escape(value);
    out_ += '"';
  }
}

void SvgDocument::element(std::string_view name, const std::vector<Attribute>& attributes) {
  start_tag(name, attributes);
  out_ += "/>\n";
}

void SvgDocument::text(double x, double y, std::string_view content,
                       const std::vector<Attribute>& attributes) {
  // The position comes first and the caller's attributes follow unchecked, so they must not hold x
  // or y again: XML forbids a repeated attribute.
  std::vector<Attribute> all{{"x", fixed_text(x, 2)}, {"y", fixed_text(y, 2)}};
  all.insert(all.end(), attributes.begin(), attributes.end());
  start_tag("text", all);
  out_ += '>';
  out_ += xml_escape(content);
  out_ += "</text>\n";
}

void SvgDocument::line(double x1, double y1, double x2, double y2,
                       const std::vector<Attribute>& attributes) {
  std::vector<Attribute> all{{"x1", fixed_text(x1, 2)},
                             {"y1", fixed_text(y1, 2)},
                             {"x2", fixed_text(x2, 2)},
                             {"y2", fixed_text(y2, 2)}};
  all.insert(all.end(), attributes.begin(), attributes.end());
  element("line", all);
}

void SvgDocument::polyline(const std::vector<std::pair<double, double>>& points,
                           const std::vector<Attribute>& attributes) {
  std::string list;
  for (const auto& [x, y] : points) {
    if (!list.empty()) list += ' ';
    list += fixed_text(x, 2) + "," + fixed_text(y, 2);
  }
  std::vector<Attribute> all{{"points", list}};
  all.insert(all.end(), attributes.begin(), attributes.end());
  element("polyline", all);
}

void SvgDocument::open(std::string_view name, const std::vector<Attribute>& attributes) {
  start_tag(name, attributes);
  out_ += ">\n";
}

void SvgDocument::close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string SvgDocument::finish() {
  // Fits only a document built with a size; a piece has no open svg element for this end tag to
  // match.
  close("svg");
  return take();
}

std::string SvgDocument::take() {
  std::string text = std::move(out_);
  // A moved-from string has an unspecified value, so it is cleared to let the next element start
  // from empty text.
  out_.clear();
  return text;
}

}  // namespace swctt
