#pragma once

#include <cstdint>
#include <initializer_list>

#include "report/report_output.h"

namespace swctt {

/// The 30 records of the report file, numbered R1 to R30 in the order the
/// catalogue lists their layouts.
enum class Record : std::uint8_t {
  kDataSetTimes = 1,     ///< R1: the data set's times TINJ, TFLOW, TSOAK, TPROD
  kLayerBanner,          ///< R2: a layer's number and flow fractions
  kLayerScales,          ///< R3: DTAU, BETA, ALPHA
  kLayerGeometry,        ///< R4: H, POR, RINV
  kFlowRatesHeading,     ///< R5: the heading of the flow rates
  kFlowRates,            ///< R6: QINJ, QPROD
  kMixingLength,         ///< R7: XLMIX
  kInjectionHeading,     ///< R8: the injection heading
  kInjectionColumns,     ///< R9: the injection columns
  kPhaseProgress,        ///< R10: a progress line of the injection or the soak
  kFrontAndSoakHeading,  ///< R11: the front cell and the soak heading
  kSoakColumns,          ///< R12: the soak columns
  kProductionHeading,    ///< R13: the production heading
  kProductionColumns,    ///< R14: the production columns
  kProductionProgress,   ///< R15: a production progress line
  kEndByTime,            ///< R16: production ended by time
  kEndByDepletion,       ///< R17: production ended because the tracer ran out
  kCumulativeHeading,    ///< R18: the heading of the cumulative results
  kCumulativeColumns,    ///< R19: their columns
  kCumulativeProgress,   ///< R20: a cumulative progress line
  kSumsOfA,              ///< R21: the sums of A
  kSumsOfB,              ///< R22: the sums of B
  kCalculatedBeta,       ///< R23: the calculated BETA
  kANotContinued,        ///< R24: A cannot be continued
  kBNotContinued,        ///< R25: B cannot be continued
  kNotContinued,         ///< R26: the solution has not been continued
  kMeanVolumes,          ///< R27: the mean volumes QBARA, QBARB
  kContinuedBeta,        ///< R28: the continued BETA
  kExponentialTail,      ///< R29: the note that the tail is taken as exponential
  kStorageRefused,       ///< R30: the storage check refused the data set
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
