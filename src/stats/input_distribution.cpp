/*
 * Turns the text of an uncertain-input option into distributions that can be evaluated, sampled
 * and written back as text. parse_uncertain_inputs splits the list and takes the names;
 * parse_distribution picks the shape from the separator, checks the numbers and calls the matching
 * factory. Both shapes keep their parameters in the same two fields, so the accessors branch on
 * the shape to know what the pair means. The first bad item ends parsing with an Error, so a
 * caller gets either the whole list or nothing.
 */
#include "stats/input_distribution.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "input/whole_numbers.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q += '\'';
  return q;
}

// Being [[noreturn]] lets number() dereference its optional after the check and lets
// parse_distribution end without a return.
[[noreturn]] void refuse(std::string_view item, const std::string& why) {
  throw Error("--uncertain: " + quoted(item) + ": " + why, kUsage);
}

double number(std::string_view text, std::string_view item) {
  const std::optional<double> value = parse_finite(text);
  if (!value) refuse(item, quoted(text) + " is not a finite number");
  return *value;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, at
// most 24 characters, so the buffer suffices. It adds no terminating zero, hence the string built
// from two pointers.
std::string shortest(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, end};
}

}  // namespace

InputDistribution InputDistribution::normal(double mean, double sd) {
  if (!std::isfinite(mean) || !std::isfinite(sd) || !(sd > 0)) {
    throw Error("a normal distribution needs a finite mean and a positive SD, not " +
                    shortest(mean) + ":" + shortest(sd),
                kUsage);
  }
  return {Shape::kNormal, mean, sd};
}

InputDistribution InputDistribution::uniform(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) {
    throw Error("a uniform distribution needs a finite range with LO below HI, not " +
                    shortest(lo) + ".." + shortest(hi),
                kUsage);
  }
  return {Shape::kUniform, lo, hi};
}

double InputDistribution::mean() const {
  return shape_ == Shape::kNormal ? first_ : (first_ + second_) / 2;
}

double InputDistribution::sd() const {
  // A uniform's variance is its width squared over 12: 3.5..4.5 gives about 0.289.
  return shape_ == Shape::kNormal ? second_ : (second_ - first_) / std::sqrt(12.0);
}

double InputDistribution::low() const {
  return shape_ == Shape::kNormal ? -std::numeric_limits<double>::infinity() : first_;
}

double InputDistribution::high() const {
  return shape_ == Shape::kNormal ? std::numeric_limits<double>::infinity() : second_;
}

double InputDistribution::log_density(double x) const {
  if (shape_ == Shape::kUniform) {
    // Both ends count as inside the range, where the density is the constant 1 / width.
    if (x < first_ || x > second_) return -std::numeric_limits<double>::infinity();
    return -std::log(second_ - first_);
  }
  // Summing logs keeps far tails finite: at z = 40 the density itself would underflow to 0, while
  // this gives about -801 for an SD of 1.
  const double z = (x - first_) / second_;
  // ln(1 / (sd sqrt(2 pi))) - z^2 / 2
  return -0.5 * z * z - std::log(second_) - 0.5 * std::log(2 * std::numbers::pi);
}

// A normal draw uses up two generator outputs and a uniform draw one, so changing an input's shape
// shifts whatever is drawn after it from the same stream.
double InputDistribution::draw(RandomStream& random) const {
  return shape_ == Shape::kNormal ? random.normal(first_, second_)
                                  : random.uniform(first_, second_);
}

std::string InputDistribution::text() const {
  return shortest(first_) + (shape_ == Shape::kNormal ? ":" : "..") + shortest(second_);
}

InputDistribution parse_distribution(std::string_view value, std::string_view item) {
  // The colon is looked for first, so a text holding both separators is split as a normal:
  // "1..2:3" becomes "1..2" and "3".
  if (const std::size_t colon = value.find(':'); colon != std::string_view::npos) {
    const double mean = number(value.substr(0, colon), item);
    const double sd = number(value.substr(colon + 1), item);
    // The factory would reject this too, but its message could not name the item.
    if (!(sd > 0)) refuse(item, "the SD must be positive");
    return InputDistribution::normal(mean, sd);
  }
  // Single decimal points do not match: "3.5..4.5" splits at offset 3 into "3.5" and "4.5".
  if (const std::size_t dots = value.find(".."); dots != std::string_view::npos) {
    const double lo = number(value.substr(0, dots), item);
    const double hi = number(value.substr(dots + 2), item);
    if (!(lo < hi)) refuse(item, "the range is empty: LO must be below HI");
    return InputDistribution::uniform(lo, hi);
  }
  refuse(item, "expected NAME=MEAN:SD (normal) or NAME=LO..HI (uniform)");
}

std::vector<UncertainInput> parse_uncertain_inputs(std::string_view list) {
  std::vector<UncertainInput> inputs;
  for (const std::string& item : list_items(list)) {
    const std::size_t equals = item.find('=');
    // Only a missing or empty name is caught here; an empty value, as in "X=", is refused by
    // parse_distribution because it holds neither separator.
    if (equals == 0 || equals == std::string::npos) {
      refuse(item, "expected NAME=MEAN:SD (normal) or NAME=LO..HI (uniform)");
    }
    // The name is converted before the comparison below, so spellings that differ only in case
    // count as duplicates.
    const std::string name = upper_case(item.substr(0, equals));
    for (const UncertainInput& input : inputs) {
      if (input.name == name)
        throw Error("--uncertain: " + quoted(name) + " is named twice", kUsage);
    }
    inputs.push_back({name, parse_distribution(std::string_view(item).substr(equals + 1), item)});
  }
  if (inputs.empty()) throw Error("--uncertain: no value named", kUsage);
  return inputs;
}

}  // namespace swctt
