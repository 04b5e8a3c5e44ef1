#include "report/line_assembler.h"

#include <cstring>
#include <string>

#include "report/field_format.h"
#include "state/error.h"

namespace swctt {
namespace {

void check_values(const Layout& layout, std::span<const FieldValue> values) {
  if (static_cast<int>(values.size()) != layout.field_count()) {
    throw Error("report record: " + std::to_string(values.size()) + " values given for " +
                std::to_string(layout.field_count()) + " fields");
  }
  for (int i = 0; i < layout.field_count(); ++i) {
    if (values[static_cast<std::size_t>(i)].is_count() != layout.takes_count(i)) {
      throw Error("report record: value " + std::to_string(i + 1) + " is a " +
                  (layout.takes_count(i) ? "real where a count" : "count where a real") +
                  " is expected");
    }
  }
}

/// The line under construction. The layout was checked to fit
/// kMaxLineColumns, so no placement runs past the buffer.
class Line {
 public:
  /// Makes room for `columns` characters at the current column: columns
  /// between the line's end and the current column become blanks. Returns
  /// where they go; the caller fills exactly `columns` characters.
  char* place(int columns) {
    if (column_ > length_ + 1) {
      std::memset(text_ + length_, ' ', static_cast<std::size_t>(column_ - 1 - length_));
    }
    char* at = text_ + (column_ - 1);
    column_ += columns;
    if (column_ - 1 > length_) length_ = column_ - 1;
    return at;
  }

  void move_to(int column) { column_ = column; }

  /// Sends columns 1..length and CR LF, then starts an empty line.
  void finish(ReportOutput& output) {
    text_[length_] = '\r';
    text_[length_ + 1] = '\n';
    output.append(std::string_view(text_, static_cast<std::size_t>(length_ + 2)));
    length_ = 0;
    column_ = 1;
  }

 private:
  char text_[kMaxLineColumns + 2];
  int length_ = 0;
  int column_ = 1;
};

}  // namespace

void write_layout(const Layout& layout, std::span<const FieldValue> values, ReportOutput& output) {
  check_values(layout, values);
  Line line;
  const FieldValue* value = values.data();
  for (const Element& element : layout) {
    switch (element.kind) {
      case ElementKind::kText:
        std::memcpy(line.place(element.placed_columns()), element.text.data(), element.text.size());
        break;
      case ElementKind::kNewLine:
        line.finish(output);
        break;
      case ElementKind::kTab:
        line.move_to(element.column);
        break;
      case ElementKind::kCount:
        format_count((value++)->count(), element.width, line.place(element.width));
        break;
      case ElementKind::kFixed:
        format_fixed((value++)->real(), element.width, element.decimals, line.place(element.width));
        break;
      case ElementKind::kGeneral:
        format_general((value++)->real(), element.width, element.decimals,
                       line.place(element.width));
        break;
    }
  }
  line.finish(output);
}

}  // namespace swctt
