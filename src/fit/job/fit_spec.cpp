/*
 * Checks a fit's options for mistakes that show without the deck or the data, and words the
 * messages about them. check_fit_spec runs the checks one after another and the first to fail
 * throws, so a spec with several mistakes reports just one. Some checks take an option on its own,
 * others compare options with each other; the spec itself is not changed. The messages name
 * command-line options, and keyword_message turns such a text into Python's keywords, finding the
 * options by how they are written in it.
 */
#include "fit/job/fit_spec.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "output/number_text.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

[[noreturn]] void refuse(const std::string& message) { throw Error(message, kUsage); }

std::string side_text(const std::optional<double>& value) {
  return value ? double_text(*value) : std::string();
}

// Both ends are accepted: with a lowest of 2, a count of 2 passes and 1 is refused. An unset count
// passes.
void check_count(std::optional<std::size_t> count, const char* option, std::size_t lowest) {
  if (count && (*count < lowest || *count > kMostCount)) {
    refuse(std::string(option) + ": '" + std::to_string(*count) + "' is not a whole number from " +
           std::to_string(lowest) + " to " + std::to_string(kMostCount));
  }
}

void check_range(int value, const char* option, int lowest, int most) {
  if (value < lowest || value > most) {
    refuse(std::string(option) + ": '" + std::to_string(value) + "' is not a whole number from " +
           std::to_string(lowest) + " to " + std::to_string(most));
  }
}

// A scan alone skips these checks: the free list is filled by default, so its content does not
// show whether a fit was asked for. Names are compared exactly as written.
void check_free(const FitSpec& spec) {
  if (!spec.fitting) return;
  if (spec.free.empty()) refuse("--free: no parameter named");
  for (std::size_t i = 0; i < spec.free.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (spec.free[i] == spec.free[j]) refuse("--free: '" + spec.free[i] + "' is named twice");
    }
  }
}

void check_bounds(const FitSpec& spec) {
  for (const BoundSpec& bound : spec.bounds) {
    for (const std::optional<double>& side : {bound.lower, bound.upper}) {
      // NaN is looked for first because comparisons with it are false: the test below would miss
      // it on a lone side and call it LO not below HI in a pair. Infinite sides pass.
      if (side && std::isnan(*side)) {
        refuse("--bounds: '" + bound.text() + "': a bound is not a number");
      }
    }
    // Equal sides are refused too, so 0.5:0.5 fails. A bound with one open side has nothing to
    // compare.
    if (bound.lower && bound.upper && !(*bound.lower < *bound.upper)) {
      refuse("--bounds: '" + bound.text() + "': LO is not below HI");
    }
  }
}

void check_weights(const WeightSpec& weights) {
  if (weights.kind != WeightSpec::Kind::kFactors) return;
  const std::pair<char, std::optional<double>> factors[] = {
      {'A', weights.a}, {'B', weights.b}, {'C', weights.c}};
  // Records that a factor was written, whatever its value. A tracer without one is no error as
  // long as another has one.
  bool any = false;
  for (const auto& [tracer, factor] : factors) {
    if (!factor) continue;
    any = true;
    if (!std::isfinite(*factor) || *factor < 0) {
      refuse(std::string("--weights: '") + tracer + "=" + double_text(*factor) +
             "': the factor is not a number >= 0");
    }
  }
  if (!any) refuse("--weights: no factor given (peak, none, or A=FACTOR, B=FACTOR, C=FACTOR)");
}

void check_scan(const ScanSpec& scan) {
  if (!std::isfinite(scan.low) || !std::isfinite(scan.high) || !std::isfinite(scan.step)) {
    refuse("--scan: '" + scan.text() + "' is not of the form NAME=LO:HI:STEP");
  }
  // HI equal to LO is allowed and makes a grid of one value. The finite test above has to come
  // first, since an infinite STEP would pass here.
  if (!(scan.step > 0) || scan.high < scan.low) {
    refuse("--scan: '" + scan.text() + "': needs STEP > 0 and HI >= LO");
  }
  // A last value within a millionth of a step of HI counts as on the grid.
  const double count = std::floor((scan.high - scan.low) / scan.step + 1e-6) + 1;
  // The count stays a double, so a tiny STEP with an enormous count is refused without overflowing
  // an integer. For 0:0.3:0.1 the quotient falls just under 3; the allowance lets floor give 3,
  // and the count is 4. 0:999:1 gives 1000 values and passes, 0:1000:1 gives 1001 and is refused.
  if (count > static_cast<double>(kMostScanValues)) {
    refuse("--scan: '" + scan.text() + "' has more than 1000 values");
  }
}

void check_columns(const std::vector<ColumnAssignment>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // The keys decide, not the headers as written; the message shows the header of the later of
      // the two.
      if (columns[i].key == columns[j].key) {
        refuse("--columns: the column '" + columns[i].header + "' is given twice");
      }
    }
  }
}

void check_uncertainty(const FitSpec& spec) {
  const UncertaintySpec& u = spec.uncertainty;
  check_count(u.bootstrap_count, "--bootstrap", kFewestDraws);
  check_count(u.draws, "--draws", kFewestDraws);
  // Both options set the same number, so they may be given together if they agree: 500 and 500
  // pass, 500 and 1000 do not.
  if (u.bootstrap_count && u.draws && *u.bootstrap_count != *u.draws) {
    refuse("--bootstrap " + std::to_string(*u.bootstrap_count) + " and --draws " +
           std::to_string(*u.draws) + " give two counts of the one Monte Carlo loop");
  }
  if (u.bootstrap_count && !u.bootstrap) refuse("--bootstrap: a count without the bootstrap");
  // The loop serves the bootstrap and the uncertain inputs alike, so either one gives the draws a
  // use.
  const bool monte_carlo = u.bootstrap || !u.uncertain.empty();
  if (u.draws && !monte_carlo) {
    refuse("--draws: there is nothing to draw without --bootstrap or --uncertain");
  }
  check_count(u.walkers, "--walkers", kFewestWalkers);
  check_count(u.steps, "--steps", kFewestSteps);
  const std::pair<char, std::optional<double>> sds[] = {
      {'A', u.sd_a}, {'B', u.sd_b}, {'C', u.sd_c}};
  for (const auto& [tracer, sd] : sds) {
    if (sd && !(std::isfinite(*sd) && *sd > 0)) {
      refuse(std::string("--residual-sd: '") + tracer + "=" + double_text(*sd) +
             "' is not A=SD, B=SD or C=SD with an SD > 0");
    }
  }
  // Tests whether the options were set, not their values, which have passed their range checks by
  // now.
  const bool sampler_options = u.walkers || u.steps || u.sd_a || u.sd_b || u.sd_c;
  if (sampler_options && !u.posterior) {
    refuse("--walkers, --steps and --residual-sd are options of --posterior");
  }
  // The noise field holds a value even when the option was not given, so only a model other than
  // the default shows that it was.
  if (u.noise != NoiseModel::kResiduals && !u.bootstrap) {
    refuse("--noise is an option of --bootstrap");
  }
  for (std::size_t i = 0; i < u.uncertain.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (u.uncertain[i].name == u.uncertain[j].name) {
        refuse("--uncertain: '" + u.uncertain[i].name + "' is given twice");
      }
    }
  }
  // Being last, this is reported only once the uncertainty options agree among themselves.
  if (u.any() && !spec.fitting) {
    refuse("--profile, --uncertain, --bootstrap and --posterior need a fit (--free with --scan)");
  }
}

}  // namespace

std::string BoundSpec::text() const {
  return name + "=" + side_text(lower) + ":" + side_text(upper);
}

std::string ScanSpec::text() const {
  return name + "=" + double_text(low) + ":" + double_text(high) + ":" + double_text(step);
}

void check_fit_spec(const FitSpec& spec) {
  check_free(spec);
  check_bounds(spec);
  check_weights(spec.weights);
  if (spec.scan) check_scan(*spec.scan);
  check_range(spec.max_iterations, "--max-iterations", 1, kMostIterations);
  check_range(spec.starts, "--starts", 1, kMostStarts);
  // The upper limit depends on the deck's TFLOW and is therefore left to check_cover_slug.
  if (spec.cover_slug && !(std::isfinite(*spec.cover_slug) && *spec.cover_slug > 0)) {
    refuse("--cover-slug " + significant_text(*spec.cover_slug, 7) +
           ": the cover tracer's slug time must be more than 0");
  }
  check_columns(spec.reading.columns);
  check_uncertainty(spec);
}

std::string keyword_message(const std::string& message) {
  // False past the end of the message, so the code below can look ahead without a length test of
  // its own.
  const auto lower = [&](std::size_t i) {
    return i < message.size() && std::islower(static_cast<unsigned char>(message[i])) != 0;
  };
  std::string text;
  for (std::size_t i = 0; i < message.size();) {
    // The character before the dashes matters: in a quoted value such as '--x' it is the quote,
    // and the text stays as it is.
    const bool option = message.compare(i, 2, "--") == 0 && lower(i + 2) &&
                        (i == 0 || message[i - 1] == ' ' || message[i - 1] == '(');
    if (!option) {
      text += message[i++];
      continue;
    }
    // Inner dashes become underscores, and the first other character ends the name:
    // "--max-iterations: '0'" becomes "max_iterations=: '0'".
    for (i += 2; lower(i) || (i < message.size() && message[i] == '-'); ++i) {
      text += message[i] == '-' ? '_' : message[i];
    }
    text += '=';
    // A value written after the option ("--draws 30", "--stages cover,all",
    // "--columns 'HEADER=B'") is the keyword's value.
    const std::size_t end = std::min(message.find(' ', i + 1), message.size());
    const std::string value = i < message.size() ? message.substr(i + 1, end - i - 1) : "";
    // Only the blank is dropped here; the value is copied by the main loop. "--draws 30 give"
    // becomes "draws=30 give", while "--noise is an option" has no digit, comma or quote in its
    // next word and becomes "noise= is an option".
    if (i < message.size() && message[i] == ' ' &&
        (value.starts_with('\'') || value.find_first_of("0123456789,") != std::string::npos)) {
      ++i;
    }
  }
  return text;
}

}  // namespace swctt
