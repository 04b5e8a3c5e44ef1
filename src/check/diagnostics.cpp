/*
 * Runs the check rules over a data set's result and gathers what they append to one list. The
 * warnings are filtered from that full list, while the scheme codes come from running three of the
 * layer rules again.
 */
#include "check/diagnostics.h"

#include <algorithm>
#include <iterator>

#include "check/rules.h"

namespace swctt {

using namespace check_rules;

std::vector<Diagnostic> diagnose(const DataSetResult& d) {
  Findings out;
  if (!finished(d) && !d.summed) return out;
  check_storage(d, out);
  // A refused data set keeps its storage findings, and the rules below are not run on it.
  if (d.refused) return out;
  check_beta_cause(d, out);
  check_small_cinj(d, out);
  check_partial_steps(d, out);
  check_short_production(d, out);
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    check_negative_weights(d, i, out);
    check_stranded_tracer(d, i, out);
    check_front(d, i, out);
    check_short_soak(d, i, out);
  }
  return out;
}

std::vector<Diagnostic> warnings(const DataSetResult& d) {
  std::vector<Diagnostic> all = diagnose(d);
  std::vector<Diagnostic> kept;
  std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
               [](const Diagnostic& f) { return f.severity == Severity::kWarning; });
  return kept;
}

std::vector<std::string> scheme_warning_codes(const DataSetResult& d) {
  Findings scheme;
  for (std::size_t i = 0; i < d.layers.size() && !d.refused; ++i) {
    check_negative_weights(d, i, scheme);
    check_stranded_tracer(d, i, scheme);
    check_front(d, i, scheme);
  }
  std::vector<std::string> codes;
  for (const Diagnostic& f : scheme) {
    // A code found in layers 1 and 3 is listed once, at its first place.
    if (std::find(codes.begin(), codes.end(), f.code) == codes.end()) codes.push_back(f.code);
  }
  return codes;
}

}  // namespace swctt
