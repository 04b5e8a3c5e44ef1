#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace swctt {

/// `text` with the five XML special characters as entities, fit for element
/// content and for attribute values in double quotes; control characters and
/// bytes that are not UTF-8 become "?", so the document stays well-formed.
std::string xml_escape(std::string_view text);

/// Builds an SVG document element by element. Every text and attribute value
/// handed in is escaped here; coordinates are in user units.
class SvgDocument {
 public:
  /// One attribute of an element, its value not yet escaped.
  using Attribute = std::pair<std::string, std::string>;

  /// A document of the given size: the XML declaration and the open <svg>.
  SvgDocument(double width, double height);
  /// A piece of a document, to be put inside one.
  SvgDocument() = default;

  /// A self-closing element, e.g. element("rect", {{"x", "0"}, ...}).
  void element(std::string_view name, const std::vector<Attribute>& attributes);
  /// A text element holding `text` at (x, y).
  void text(double x, double y, std::string_view text, const std::vector<Attribute>& attributes);
  /// A line from (x1, y1) to (x2, y2).
  void line(double x1, double y1, double x2, double y2, const std::vector<Attribute>& attributes);
  /// A polyline through `points` (at least two).
  void polyline(const std::vector<std::pair<double, double>>& points,
                const std::vector<Attribute>& attributes);
  /// Opens a group; every open() needs its close().
  void open(std::string_view name, const std::vector<Attribute>& attributes);
  void close(std::string_view name);

  /// The finished document.
  std::string finish();
  /// The text so far, taken out; the document goes on empty.
  std::string take();

 private:
  void start_tag(std::string_view name, const std::vector<Attribute>& attributes);

  std::string out_;
};

}  // namespace swctt
