#pragma once

#include <cstdint>
#include <initializer_list>

#include "report/report_output.h"

namespace swctt {

/// The 30 records of the report file.
enum class Record : std::uint8_t {
  R1 = 1, R2, R3, R4, R5, R6, R7, R8, R9, R10,
  R11, R12, R13, R14, R15, R16, R17, R18, R19, R20,
  R21, R22, R23, R24, R25, R26, R27, R28, R29, R30,
};

/// One value handed to a record: a count for an I field, a real for an F or
/// G field. Built implicitly from an int32_t or a float only.
class FieldValue {
 public:
  constexpr FieldValue(std::int32_t count) : is_count_(true), count_(count), real_(0) {}  // NOLINT
  constexpr FieldValue(float real) : is_count_(false), count_(0), real_(real) {}          // NOLINT
  FieldValue(double) = delete;  // a real of the run state is a float; no silent narrowing

  constexpr bool is_count() const { return is_count_; }
  constexpr std::int32_t count() const { return count_; }
  constexpr float real() const { return real_; }

 private:
  bool is_count_;
  std::int32_t count_;
  float real_;
};

/// Writes report records, each as complete lines ended by CR LF, to an
/// output. The layouts live in the record catalogue.
class Report {
 public:
  explicit Report(ReportOutput& output) : output_(output) {}

  /// Writes one record with its values, in the order of the layout's fields.
  /// The number and kinds of the values must match the layout.
  void write(Record record, std::initializer_list<FieldValue> values);

  /// Pushes every line written so far to the output.
  void flush() { output_.flush(); }

  ReportOutput& output() { return output_; }

 private:
  ReportOutput& output_;
};

}  // namespace swctt
