#include "analysis/tail.h"

#include <cmath>

#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

namespace {

/// Fits the exponential tail of one tracer through its last two steps and
/// adds the tail's moments to its sums. Returns false, leaving the run state
/// untouched, when the tracer cannot be continued: no second step to fit
/// through, both last amounts zero, or a fit without a defined result (a
/// zero amount or volume at either step, equal concentrations, or a decay
/// volume that is not a finite real).
bool continue_tracer(RunState& s, const StepTable& amount, float& sum, float& moment) {
  const std::int32_t last = s.NMAX;
  if (last < 2) {
    return false;
  }
  const std::int32_t before = last - 1;
  if (amount[last] == 0.0f || amount[before] == 0.0f) {
    return false;
  }
  if (s.QSTEP[last] == 0.0f || s.QSTEP[before] == 0.0f) {
    return false;
  }
  const float C1 = to_real(wide(amount[last]) / wide(s.QSTEP[last]));
  const float C0 = to_real(wide(amount[before]) / wide(s.QSTEP[before]));
  if (C1 == 0.0f || C0 == 0.0f || C0 == C1) {
    return false;
  }
  // The logarithm of the quotient of the stored C0, C1 and the division stay
  // unrounded; TAIL is formed from the unrounded XLAM.
  const Wide xlam = (wide(s.QCUM[last]) - wide(s.QCUM[before])) / std::log(wide(C0) / wide(C1));
  const Wide tail = xlam * wide(C1);
  const float XLAM = to_real(xlam);
  const float TAIL = to_real(tail);
  if (!std::isfinite(XLAM) || !std::isfinite(TAIL)) {
    return false;
  }
  s.C1 = C1;
  s.C0 = C0;
  s.XLAM = XLAM;
  s.TAIL = TAIL;
  // The zeroth moment adds the unrounded TAIL, the first moment the stored
  // XLAM and TAIL.
  sum = to_real(wide(sum) + tail);
  moment = to_real(wide(moment) + (wide(s.QCUM[last]) + wide(s.XLAM)) * wide(s.TAIL));
  return true;
}

/// Refuses continued mean volumes with a zero divisor.
void check_continued_sums(const RunState& s) {
  if (s.SUMA == 0.0f) {
    throw data_set_failure(s, "the amount of tracer A, tail included, is zero, so the continued "
                              "BETA cannot be calculated");
  }
  if (s.SUMB == 0.0f) {
    throw data_set_failure(s, "the amount of tracer B, tail included, is zero, so the continued "
                              "BETA cannot be calculated");
  }
}

}  // namespace

bool continue_tail(RunState& s, Report& report) {
  s.XLAM = 0.0f;
  if (!continue_tracer(s, s.CAQ, s.SUMA, s.SUMQA)) {
    report.write(Record::R24, {});
  }
  if (!continue_tracer(s, s.CBQ, s.SUMB, s.SUMQB)) {
    report.write(Record::R25, {});
  }
  // XLAM is that of the last tracer continued, or 0 when neither was.
  if (s.XLAM == 0.0f) {
    report.write(Record::R26, {});
    return false;
  }
  check_continued_sums(s);
  s.QBARA = to_real(wide(s.SUMQA) / wide(s.SUMA));
  s.QBARB = to_real(wide(s.SUMQB) / wide(s.SUMB));
  if (s.QBARB == 0.0f) {
    throw data_set_failure(s, "the mean produced volume of tracer B, tail included, is zero, so "
                              "the continued BETA cannot be calculated");
  }
  report.write(Record::R27, {s.QBARA, s.QBARB});
  // From the stored mean volumes, one chain rounded once.
  s.BETA = to_real(wide(s.QBARA) / wide(s.QBARB) - 1.0L);
  report.write(Record::R28, {s.BETA});
  report.write(Record::R29, {});
  return true;
}

}  // namespace swctt
