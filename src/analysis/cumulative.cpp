#include "analysis/cumulative.h"

#include <cmath>
#include <string>
#include <utility>

#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

namespace {

/// Adds step K to the running volume and the moments of both tracers.
void add_step(RunState& s, std::int32_t K) {
  s.SUMA = to_real(wide(s.SUMA) + wide(s.CAQ[K]));
  s.SUMB = to_real(wide(s.SUMB) + wide(s.CBQ[K]));
  s.QC = to_real(wide(s.QC) + wide(s.QSTEP[K]));
  s.QCUM[K] = s.QC;
  // Step K is weighted by the stored cumulative volume at its end; the
  // product stays unrounded until the sum is stored.
  s.SUMQA = to_real(wide(s.SUMQA) + wide(s.CAQ[K]) * wide(s.QC));
  s.SUMQB = to_real(wide(s.SUMQB) + wide(s.CBQ[K]) * wide(s.QC));
}

/// Mean concentrations of the fluid produced in step K, then its R20 line.
void write_step_line(RunState& s, Report& report, std::int32_t K) {
  if (s.QSTEP[K] == 0.0f) {
    throw data_set_failure(s, "production step " + std::to_string(K) +
                                  " produced no volume, so its mean concentrations cannot be "
                                  "calculated");
  }
  s.CAAVE = step_mean_concentration(s.CAQ[K], s.QSTEP[K]);
  s.CBAVE = step_mean_concentration(s.CBQ[K], s.QSTEP[K]);
  report.write(Record::kCumulativeProgress,
               {s.QCUM[K], s.CAAVE, s.CBAVE, s.SUMA, s.SUMQA, s.SUMB, s.SUMQB});
}

}  // namespace

float step_mean_concentration(float amount, float volume) {
  // One chain, rounded once: amount / bbl / (ft3 per bbl).
  return to_real(wide(amount) / wide(volume) / wide(kFt3PerBblAverages));
}

std::optional<std::string> undefined_beta(const RunState& s) {
  if (s.NMAX < 1) return "no production step was recorded, so BETA cannot be calculated";
  if (s.SUMA == 0.0f) return "no tracer A was produced, so BETA cannot be calculated";
  if (s.SUMB == 0.0f) return "no tracer B was produced, so BETA cannot be calculated";
  if (wide(s.SUMQB) / wide(s.SUMB) == 0.0L) {
    return "the mean produced volume of tracer B is zero, so BETA cannot be calculated";
  }
  return std::nullopt;
}

std::optional<std::string> non_finite_beta(const RunState& s) {
  if (std::isfinite(s.BETA)) return std::nullopt;
  const std::pair<const char*, float> moments[] = {
      {"SUMA", s.SUMA}, {"SUMQA", s.SUMQA}, {"SUMB", s.SUMB}, {"SUMQB", s.SUMQB}};
  for (const auto& [name, value] : moments) {
    if (std::isfinite(value)) continue;
    return std::string("the calculated BETA is not a number: ") + name +
           " exceeds the largest real (3.4E+38); CINJ is too large for the reals of the "
           "response, and a smaller unit of concentration keeps them in range";
  }
  return std::string("the calculated BETA is not a number");
}

void sum_response(RunState& s, Report& report) {
  s.QC = 0.0f;
  s.SUMA = 0.0f;
  s.SUMB = 0.0f;
  s.SUMQA = 0.0f;
  s.SUMQB = 0.0f;
  report.write(Record::kCumulativeHeading, {});
  report.write(Record::kCumulativeColumns, {});
  s.ICNT = 0;
  for (std::int32_t K = 1; K <= s.NMAX; ++K) {
    ++s.ICNT;
    add_step(s, K);
    if (s.ICNT == s.NPRINT) {
      write_step_line(s, report, K);
      s.ICNT = 0;
    }
  }
}

void calculate_beta(RunState& s, Report& report) {
  if (const std::optional<std::string> cause = undefined_beta(s)) {
    throw data_set_failure(s, *cause);
  }
  // Mean produced volume of A over that of B, one chain rounded once.
  s.RATIO = to_real((wide(s.SUMQA) / wide(s.SUMA)) / (wide(s.SUMQB) / wide(s.SUMB)));
  report.write(Record::kSumsOfA, {s.SUMA, s.SUMQA});
  report.write(Record::kSumsOfB, {s.SUMB, s.SUMQB});
  s.BETA = to_real(wide(s.RATIO) - 1.0L);
  report.write(Record::kCalculatedBeta, {s.BETA, s.QCUM[s.NMAX]});
}

void run_cumulative(RunState& s, Report& report) {
  sum_response(s, report);
  calculate_beta(s, report);
}

}  // namespace swctt
