/*
 * Turns a record number and its values into finished report lines.
 */
#include "report/report.h"

#include <span>

#include "report/catalogue.h"
#include "report/line_assembler.h"

namespace swctt {

void Report::write(Record record, std::initializer_list<FieldValue> values) {
  // The span borrows the list's array, which outlives this call.
  write_layout(layout_of(record), std::span<const FieldValue>(values.begin(), values.size()),
               output_);
}

}  // namespace swctt
