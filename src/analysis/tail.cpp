#include "analysis/tail.h"

#include <cmath>

#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

namespace {

/// Continues one tracer with the exponential through its last two steps and
/// adds the tail's moments to its sums. Returns false, leaving the run state
/// untouched, when the tracer cannot be continued: no second step to fit
/// through, or a fit without a defined result.
bool continue_tracer(RunState& s, const StepTable& amount, float& sum, float& moment) {
  const std::int32_t last = s.NMAX;
  if (last < 2) {
    return false;
  }
  const std::int32_t before = last - 1;
  const auto fit = fit_exponential_tail(amount[before], s.QSTEP[before], s.QCUM[before],
                                        amount[last], s.QSTEP[last], s.QCUM[last]);
  if (!fit) {
    return false;
  }
  // TAIL is formed from the unrounded XLAM.
  const Wide tail = fit->xlam * wide(fit->C1);
  const float TAIL = to_real(tail);
  if (!std::isfinite(TAIL)) {
    return false;
  }
  s.C1 = fit->C1;
  s.C0 = fit->C0;
  s.XLAM = to_real(fit->xlam);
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
    throw data_set_failure(s,
                           "the amount of tracer A, tail included, is zero, so the continued "
                           "BETA cannot be calculated");
  }
  if (s.SUMB == 0.0f) {
    throw data_set_failure(s,
                           "the amount of tracer B, tail included, is zero, so the continued "
                           "BETA cannot be calculated");
  }
}

}  // namespace

std::optional<ExponentialTail> fit_exponential_tail(float amount0, float volume0, float qcum0,
                                                    float amount1, float volume1, float qcum1) {
  if (amount1 == 0.0f || amount0 == 0.0f || volume1 == 0.0f || volume0 == 0.0f) {
    return std::nullopt;
  }
  ExponentialTail fit;
  fit.C1 = to_real(wide(amount1) / wide(volume1));
  fit.C0 = to_real(wide(amount0) / wide(volume0));
  if (fit.C1 == 0.0f || fit.C0 == 0.0f || fit.C0 == fit.C1) {
    return std::nullopt;
  }
  // The logarithm of the quotient of the stored C0, C1 and the division stay
  // unrounded.
  fit.xlam = (wide(qcum1) - wide(qcum0)) / std::log(wide(fit.C0) / wide(fit.C1));
  if (!std::isfinite(to_real(fit.xlam))) {
    return std::nullopt;
  }
  return fit;
}

bool continue_tail(RunState& s, Report& report) {
  s.XLAM = 0.0f;
  if (!continue_tracer(s, s.CAQ, s.SUMA, s.SUMQA)) {
    report.write(Record::kANotContinued, {});
  }
  if (!continue_tracer(s, s.CBQ, s.SUMB, s.SUMQB)) {
    report.write(Record::kBNotContinued, {});
  }
  // XLAM is that of the last tracer continued, or 0 when neither was.
  if (s.XLAM == 0.0f) {
    report.write(Record::kNotContinued, {});
    return false;
  }
  check_continued_sums(s);
  s.QBARA = to_real(wide(s.SUMQA) / wide(s.SUMA));
  s.QBARB = to_real(wide(s.SUMQB) / wide(s.SUMB));
  if (s.QBARB == 0.0f) {
    throw data_set_failure(s,
                           "the mean produced volume of tracer B, tail included, is zero, so "
                           "the continued BETA cannot be calculated");
  }
  report.write(Record::kMeanVolumes, {s.QBARA, s.QBARB});
  // From the stored mean volumes, one chain rounded once.
  s.BETA = to_real(wide(s.QBARA) / wide(s.QBARB) - 1.0L);
  report.write(Record::kContinuedBeta, {s.BETA});
  report.write(Record::kExponentialTail, {});
  return true;
}

}  // namespace swctt
