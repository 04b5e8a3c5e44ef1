#pragma once

#include <span>

#include "report/layout.h"
#include "report/report.h"
#include "report/report_output.h"

namespace swctt {

/// Writes the lines of one record: the layout's elements in order with the
/// values its fields consume, each finished line as its columns 1..length
/// and CR LF. Starts on a new line and always finishes the last one, even
/// when empty. Throws swctt::Error, before writing anything, when the number
/// or kinds of the values do not match the layout's fields.
void write_layout(const Layout& layout, std::span<const FieldValue> values, ReportOutput& output);

}  // namespace swctt
