/*
 * Turns the texts of single command-line options into the parts of a fit's spec: names, bounds,
 * weights, a scan, stages, noise, counts and SDs. Each reader stands alone and keeps no state, so
 * they may be called in any order. A text is split at its commas, equals signs and colons, the
 * pieces are parsed, and a piece that does not fit raises an Error naming the option and quoting
 * the text.
 */
#include "fit/command/spec_text.h"

#include <cctype>

#include "input/whole_numbers.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

// The exit status of a usage error, passed as Error's second argument by each throw in this file.
constexpr int kUsage = 2;

// An empty side means no bound, so it must be told apart before the parse, which would count it as
// a fault. The whole item is passed along only for the message.
std::optional<double> bound_side(const std::string& text, const std::string& item) {
  if (text.empty()) return std::nullopt;
  const std::optional<double> value = parse_number(text);
  if (!value) throw Error("--bounds: '" + item + "': '" + text + "' is not a number", kUsage);
  return value;
}

// Here an empty text is a fault, unlike in bound_side: a scan needs all three of its numbers. The
// message quotes the whole scan, not the piece that failed.
double scan_number(const std::string& text, const std::string& whole) {
  const std::optional<double> value = parse_finite(text);
  if (!value) throw Error("--scan: '" + whole + "' is not of the form NAME=LO:HI:STEP", kUsage);
  return *value;
}

}  // namespace

std::vector<std::string> free_names_of(const std::string& list) {
  std::vector<std::string> names = list_items(list);
  for (std::string& name : names) name = upper_case(name);
  return names;
}

std::vector<BoundSpec> bounds_of(const std::string& list) {
  std::vector<BoundSpec> bounds;
  for (std::string item : list_items(list)) {
    // The whole item is raised, so the name matches those of free_names_of, and messages quote the
    // item in upper case.
    item = upper_case(item);
    const auto equals = item.find('=');
    const auto colon = item.find(':');
    // A colon before the equals sign would make the length of the lower side wrap around in the
    // substr below, so it is refused here.
    if (equals == std::string::npos || colon == std::string::npos || colon < equals) {
      throw Error("--bounds: '" + item + "' is not of the form NAME=LO:HI", kUsage);
    }
    // For "x=1:5" the equals sign is at 1 and the colon at 3: the name is X, the lower side "1"
    // and the upper side "5". "x=:5" leaves the lower side open.
    bounds.push_back({item.substr(0, equals),
                      bound_side(item.substr(equals + 1, colon - equals - 1), item),
                      bound_side(item.substr(colon + 1), item)});
  }
  return bounds;
}

WeightSpec weights_of(const std::string& text) {
  WeightSpec weights;
  // Both words are matched in lower case only; "PEAK" goes on to the factors and is refused there.
  if (text.empty() || text == "peak") return weights;
  if (text == "none") {
    weights.kind = WeightSpec::Kind::kNone;
    return weights;
  }
  weights.kind = WeightSpec::Kind::kFactors;
  // The added comma ends the last item like the others, so each pass can erase an item and its
  // comma together. "A=1,b=0" becomes "A=1,b=0," and takes two passes; an empty item, as after a
  // trailing comma, is refused.
  std::string rest = text + ",";
  while (!rest.empty()) {
    const std::string item = rest.substr(0, rest.find(','));
    rest.erase(0, item.size() + 1);
    const char letter = item.empty() ? ' ' : static_cast<char>(std::toupper(item[0]));
    // The size is tested first, so that item[1] and the factor's text exist when they are read.
    if (item.size() < 3 || item[1] != '=' || (letter != 'A' && letter != 'B' && letter != 'C')) {
      throw Error("--weights: '" + item + "' is not peak, none, A=FACTOR, B=FACTOR or C=FACTOR",
                  kUsage);
    }
    const std::optional<double> factor = parse_finite(item.substr(2));
    // A factor of 0 is accepted. A tracer not named keeps the value WeightSpec starts with, and
    // for one named twice the last factor holds.
    if (!factor || *factor < 0) {
      throw Error("--weights: '" + item + "': the factor is not a number >= 0", kUsage);
    }
    (letter == 'A' ? weights.a : letter == 'B' ? weights.b : weights.c) = *factor;
  }
  return weights;
}

ScanSpec scan_of(const std::string& text) {
  const auto equals = text.find('=');
  const std::string rest = equals == std::string::npos ? "" : text.substr(equals + 1);
  const auto first = rest.find(':');
  // Without a first colon the search must not run, since first + 1 would wrap to 0; npos is
  // carried on instead, so the test below needs to look at the second colon only.
  const auto second = first == std::string::npos ? first : rest.find(':', first + 1);
  if (equals == std::string::npos || second == std::string::npos) {
    throw Error("--scan: '" + text + "' is not of the form NAME=LO:HI:STEP", kUsage);
  }
  // For "k=1:5:0.5" the rest is "1:5:0.5" with colons at 1 and 3, which gives K, 1, 5 and 0.5. A
  // further colon would stay in the step's text.
  return {upper_case(text.substr(0, equals)), scan_number(rest.substr(0, first), text),
          scan_number(rest.substr(first + 1, second - first - 1), text),
          scan_number(rest.substr(second + 1), text)};
}

// The text must match exactly, in lower case and without blanks, whereas noise_of takes any case.
StageChoice stages_of(const std::string& text) {
  if (text == "all") return StageChoice::kAll;
  if (text == "cover,all") return StageChoice::kCoverThenAll;
  throw Error("--stages: '" + text + "' is not all or cover,all", kUsage);
}

NoiseModel noise_of(const std::string& text) {
  const std::string noise = upper_case(text);
  if (noise == "RESIDUALS") return NoiseModel::kResiduals;
  if (noise == "NORMAL") return NoiseModel::kNormal;
  throw Error("--noise: '" + text + "' is not residuals or normal", kUsage);
}

std::size_t count_of(const std::string& text, const std::string& option, std::size_t lowest) {
  const std::optional<std::size_t> value = parse_count<std::size_t>(text);
  // The value is read only after the parse is known to have succeeded; both limits are themselves
  // allowed.
  if (!value || *value < lowest || *value > kMostCount) {
    throw Error(option + ": '" + text + "' is not a whole number from " + std::to_string(lowest) +
                    " to " + std::to_string(kMostCount),
                kUsage);
  }
  return *value;
}

void read_residual_sds(const std::string& text, UncertaintySpec& spec) {
  const std::vector<std::string> items = list_items(text);
  if (items.empty()) throw Error("--residual-sd: no SD given", kUsage);
  for (const std::string& item : items) {
    const auto equals = item.find('=');
    // Without an equals sign this is the whole item, so a bare "A" still names a tracer; it is
    // refused below because its SD is missing.
    const std::string tracer = upper_case(item.substr(0, equals));
    const std::optional<double> sd =
        equals == std::string::npos ? std::nullopt : parse_finite(item.substr(equals + 1));
    // The slot points into the caller's spec, so items before a faulty one are already stored when
    // the Error is thrown.
    std::optional<double>* slot = tracer == "A" || tracer == "CA"   ? &spec.sd_a
                                  : tracer == "B" || tracer == "CB" ? &spec.sd_b
                                  : tracer == "C" || tracer == "CC" ? &spec.sd_c
                                                                    : nullptr;
    // Written as !(sd > 0) so that a NaN would be refused along with 0 and negative values.
    if (slot == nullptr || !sd || !(*sd > 0)) {
      throw Error("--residual-sd: '" + item + "' is not A=SD, B=SD or C=SD with an SD > 0", kUsage);
    }
    *slot = sd;
  }
}

}  // namespace swctt
