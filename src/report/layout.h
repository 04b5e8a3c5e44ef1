#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "state/error.h"

namespace swctt {

/// Columns that one report line can hold; every record fits well inside.
inline constexpr int kMaxLineColumns = 160;

/// The kinds of element a record layout is made of.
enum class ElementKind : std::uint8_t {
  kText,     ///< "text": copied unchanged from the current column on
  kNewLine,  ///< /: finishes the current line and starts an empty one
  kTab,      ///< Tn: the current column becomes n
  kCount,    ///< Iw: one count
  kFixed,    ///< Fw.d: one real in fixed-point form
  kGeneral,  ///< Gw.d: one real in general form
};

/// One element of a record layout. Build texts from string literals and the
/// others with slash(), tab(), count_field(), fixed_field(), general_field().
struct Element {
  ElementKind kind = ElementKind::kNewLine;  ///< what the element does
  std::uint16_t column = 0;                  ///< Tn: n
  std::uint8_t width = 0;                    ///< Iw, Fw.d, Gw.d: w
  std::uint8_t decimals = 0;                 ///< Fw.d, Gw.d: d
  std::string_view text;                     ///< "text"

  /// An empty element (/); layouts are built from the helpers below.
  constexpr Element() = default;
  /// A literal text element.
  template <std::size_t N>
  constexpr Element(const char (&literal)[N])  // NOLINT: literals read as layout text
      : kind(ElementKind::kText), text(literal, N - 1) {}
  /// A non-text element; prefer slash(), tab() and the field helpers.
  constexpr Element(ElementKind k, int n, int w, int d)
      : kind(k),
        column(static_cast<std::uint16_t>(n)),
        width(static_cast<std::uint8_t>(w)),
        decimals(static_cast<std::uint8_t>(d)) {}

  /// Whether the element consumes a value.
  constexpr bool is_field() const {
    return kind == ElementKind::kCount || kind == ElementKind::kFixed ||
           kind == ElementKind::kGeneral;
  }
  /// How many columns the element places (0 for / and Tn).
  constexpr int placed_columns() const {
    return kind == ElementKind::kText ? static_cast<int>(text.size()) : is_field() ? width : 0;
  }
};

/// /
inline constexpr Element slash() { return Element(ElementKind::kNewLine, 0, 0, 0); }
/// Tn
inline constexpr Element tab(int n) { return Element(ElementKind::kTab, n, 0, 0); }
/// Iw
inline constexpr Element count_field(int w) { return Element(ElementKind::kCount, 0, w, 0); }
/// Fw.d
inline constexpr Element fixed_field(int w, int d) { return Element(ElementKind::kFixed, 0, w, d); }
/// Gw.d
inline constexpr Element general_field(int w, int d) {
  return Element(ElementKind::kGeneral, 0, w, d);
}

/// A checked record layout: an ordered list of elements whose lines all fit
/// kMaxLineColumns, with the number and kinds of the values it consumes.
/// Construction throws swctt::Error for a layout that breaks these limits
/// (in a constant expression that is a compile error).
class Layout {
 public:
  /// Most elements that one layout holds.
  static constexpr std::size_t kMaxElements = 24;
  /// Most fields (values) that one layout consumes.
  static constexpr int kMaxFields = 16;

  /// Checks and keeps the elements, counting the fields and their kinds.
  constexpr Layout(std::initializer_list<Element> elements) {
    if (elements.size() > kMaxElements) throw Error("record layout: too many elements");
    int column = 1;
    for (const Element& element : elements) {
      if (element.kind == ElementKind::kTab &&
          (element.column < 1 || element.column > kMaxLineColumns)) {
        throw Error("record layout: tab outside the line");
      }
      if (element.is_field()) {
        if (element.width < 1) throw Error("record layout: field of no width");
        if (field_count_ == kMaxFields) throw Error("record layout: too many fields");
        if (element.kind == ElementKind::kCount) count_fields_ |= 1U << field_count_;
        ++field_count_;
      }
      if (element.kind == ElementKind::kTab) column = element.column;
      if (element.kind == ElementKind::kNewLine) column = 1;
      column += element.placed_columns();
      if (column - 1 > kMaxLineColumns) throw Error("record layout: line too long");
      elements_[size_++] = element;
    }
  }

  /// The elements in order.
  constexpr const Element* begin() const { return elements_.data(); }
  /// Past the last element.
  constexpr const Element* end() const { return elements_.data() + size_; }
  /// Number of elements.
  constexpr std::size_t size() const { return size_; }

  /// Number of values the layout consumes.
  constexpr int field_count() const { return field_count_; }
  /// Whether field `index` (from 0) takes a count; otherwise it takes a real.
  constexpr bool takes_count(int index) const { return ((count_fields_ >> index) & 1U) != 0; }

 private:
  std::array<Element, kMaxElements> elements_{};
  std::size_t size_ = 0;
  int field_count_ = 0;
  std::uint32_t count_fields_ = 0;
};

}  // namespace swctt
