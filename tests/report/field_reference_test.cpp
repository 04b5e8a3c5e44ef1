// Checks the field renderer against a slow independent one over a few
// hundred thousand random and boundary reals, for every real field width of
// the report. The reference takes the exact decimal expansion of the float
// by big-integer arithmetic (no library conversion), rounds it to 16
// significant digits, and then applies the field rules on digit strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "report/field_format.h"

namespace swctt {
namespace {

// ---- exact decimal expansion ------------------------------------------

/// A non-negative integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint32_t value) {
    limbs_.push_back(value % kBase), limbs_.push_back(value / kBase);
    trim();
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      std::string limb = std::to_string(*it);
      text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  void trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

/// A positive real as 0.digits x 10^exponent, digits without leading or
/// trailing zeros.
struct Decimal {
  std::string digits;
  int exponent;
};

/// Exact expansion of a finite non-zero |value| = mantissa x 2^power.
Decimal exact_decimal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffU;
  const int biased = static_cast<int>(bits >> 23);
  std::uint32_t mantissa = bits & 0x7fffffU;
  int power = -149;
  if (biased != 0) {
    mantissa |= 0x800000U;
    power = biased - 150;
  }
  BigDecimal number(mantissa);
  int shift = 0;  // the value is number x 10^shift
  if (power >= 0) {
    for (int i = 0; i < power; ++i) number.multiply(2);
  } else {
    // mantissa / 2^p = mantissa x 5^p / 10^p
    for (int i = 0; i < -power; ++i) number.multiply(5);
    shift = power;
  }
  std::string digits = number.digits();
  const int exponent = static_cast<int>(digits.size()) + shift;
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits, exponent};
}

/// Adds one unit in the last place of a digit string; true on a carry out
/// of the first digit (the string is then "1" followed by zeros, one longer).
bool increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

/// The first 16 significant digits, rounded to nearest (an exact tie goes
/// to the even digit, as the default IEEE rounding does), trailing zeros
/// dropped.
Decimal sixteen_digits(Decimal d) {
  if (d.digits.size() > 16) {
    const std::string rest = d.digits.substr(16);
    std::string kept = d.digits.substr(0, 16);
    const bool above_half =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above_half;
    if (above_half || (tie && (kept.back() - '0') % 2 == 1)) {
      if (increment(kept)) {
        ++d.exponent;
        kept.pop_back();
      }
    }
    d.digits = kept;
  }
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

// ---- field rules on digit strings -----------------------------------------

/// The first `count` significant digits, half-up from the next digit, at most
/// 7 taken from the value and zeros beyond. Returns the digit string (count
/// digits, or count + 1 after a carry out of the first) and updates exponent.
std::string rounded_digits(const Decimal& d, int count, int& exponent) {
  exponent = d.exponent;
  const int taken = std::min(count, 7);
  std::string padded = d.digits + std::string(32, '0');
  std::string kept = padded.substr(0, static_cast<std::size_t>(taken));
  if (padded[static_cast<std::size_t>(taken)] >= '5') {
    if (increment(kept)) ++exponent;
  }
  return kept + std::string(static_cast<std::size_t>(count - taken), '0');
}

std::string justify(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width)
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

/// Writes `digits` (the value's significant digits, the first standing for
/// 10^(exponent-1)) as a fixed-point number with `decimals` decimals: the
/// value scaled by 10^decimals is an integer whose digits are placed around
/// the point.
std::string fixed_text(bool negative, std::string digits, int exponent, int decimals) {
  const int wanted = exponent + decimals;  // digits of the scaled integer
  if (wanted <= 0) {
    digits.clear();
  } else {
    digits.resize(static_cast<std::size_t>(wanted), '0');  // cuts carry zeros or pads
  }
  std::string scaled =
      std::string(static_cast<std::size_t>(std::max(decimals + 1 - wanted, 0)), '0') + digits;
  std::string integer = scaled.substr(0, scaled.size() - static_cast<std::size_t>(decimals));
  const std::string fraction = scaled.substr(integer.size());
  integer.erase(0, integer.find_first_not_of('0'));
  if (integer.find_first_not_of('0') == std::string::npos) integer.clear();
  const bool all_zero = (integer + fraction).find_first_not_of('0') == std::string::npos;
  if (integer.empty() && decimals == 0) integer = "0";
  return (negative && !all_zero ? "-" : "") + integer + "." + fraction;
}

std::string reference_fixed(float value, int width, int decimals) {
  if (value == 0.0F) return justify(fixed_text(false, "", 0, decimals), width);
  const Decimal d = sixteen_digits(exact_decimal(value));
  const int count = d.exponent + decimals;
  if (count < 0) return justify(fixed_text(false, "", 0, decimals), width);
  int exponent = 0;
  const std::string digits = rounded_digits(d, count, exponent);
  return justify(fixed_text(value < 0, digits, exponent, decimals), width);
}

std::string reference_general(float value, int width, int significant) {
  if (value == 0.0F) return justify(fixed_text(false, "", 0, significant) + "    ", width);
  const Decimal d = sixteen_digits(exact_decimal(value));
  int exponent = 0;
  std::string digits = rounded_digits(d, significant, exponent);
  if (d.exponent >= 0 && d.exponent <= significant) {
    const int decimals = std::max(significant - exponent, 0);
    return justify(fixed_text(value < 0, digits, exponent, decimals) + "    ", width);
  }
  digits.resize(static_cast<std::size_t>(significant));  // drops a carry's extra zero
  const int magnitude = std::abs(exponent);
  const std::string power = (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
  return justify(
      std::string(value < 0 ? "-" : "") + "." + digits + "E" + (exponent < 0 ? "-" : "+") + power,
      width);
}

// ---- the values -------------------------------------------------------------

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

/// Random bit patterns, reals of moderate size, the floats next to decimal
/// ties (N + 1/2) x 10^e of one to eight digits, and the floats around powers
/// of ten and 10^j - 1/2 x 10^(j-7), where carries and the choice of form change.
std::vector<float> sample_values() {
  std::mt19937 random(20240611);  // fixed seed: the same values every run
  std::vector<float> values;
  auto add_with_neighbours = [&](float centre, int reach) {
    float below = centre;
    float above = centre;
    values.push_back(centre);
    for (int i = 0; i < reach; ++i) {
      below = std::nextafter(below, -INFINITY);
      above = std::nextafter(above, INFINITY);
      values.push_back(below);
      values.push_back(above);
    }
  };
  for (int i = 0; i < 60000; ++i) values.push_back(from_bits(random()));
  for (int i = 0; i < 100000; ++i) {
    // exponent field 97..157: magnitudes from about 1e-9 to 1e9
    const std::uint32_t exponent = 97 + random() % 61;
    values.push_back(from_bits((random() & 0x807fffffU) | (exponent << 23)));
  }
  for (int e = -14; e <= 8; ++e) {
    for (int i = 0; i < 1200; ++i) {
      const int digits = 1 + static_cast<int>(random() % 8);
      const double top = std::pow(10.0, digits);
      const double n = std::floor(static_cast<double>(random()) / 4294967296.0 * top);
      const double tie = (n + 0.5) * std::pow(10.0, e);
      add_with_neighbours(static_cast<float>(random() % 2 == 0 ? tie : -tie), 2);
    }
  }
  for (int p = -45; p <= 38; ++p) {
    add_with_neighbours(static_cast<float>(std::pow(10.0, p)), 6);
    add_with_neighbours(static_cast<float>(-std::pow(10.0, p)), 6);
    add_with_neighbours(static_cast<float>(std::pow(10.0, p) * (1 - 0.5e-7)), 4);
    add_with_neighbours(static_cast<float>(std::pow(10.0, p) * (1 - 0.5e-6)), 4);
  }
  values.erase(
      std::remove_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); }),
      values.end());
  return values;
}

struct Field {
  bool general;
  int width;
  int decimals;
};

TEST(FieldReference, MatchesExactDecimalExpansion) {
  // Every real field of the report: F7.3, F7.4, F8.4, F9.5, G13.6, G14.7.
  const Field fields[] = {{false, 7, 3}, {false, 7, 4}, {false, 8, 4},
                          {false, 9, 5}, {true, 13, 6}, {true, 14, 7}};
  const std::vector<float> values = sample_values();
  ASSERT_GT(values.size(), 250000U);
  int failures = 0;
  for (const float value : values) {
    for (const Field& field : fields) {
      std::string actual(static_cast<std::size_t>(field.width), '?');
      if (field.general) {
        format_general(value, field.width, field.decimals, actual.data());
      } else {
        format_fixed(value, field.width, field.decimals, actual.data());
      }
      const std::string expected = field.general
                                       ? reference_general(value, field.width, field.decimals)
                                       : reference_fixed(value, field.width, field.decimals);
      if (actual != expected && ++failures <= 20) {
        ADD_FAILURE() << (field.general ? "G" : "F") << field.width << "." << field.decimals
                      << " of " << std::hexfloat << value << std::defaultfloat << " (" << value
                      << "): got \"" << actual << "\", reference \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// The reference itself, on values worked out by hand.
TEST(FieldReference, ReferenceAgreesWithHandWorkedValues) {
  EXPECT_EQ(exact_decimal(0.1F).digits, "100000001490116119384765625");
  EXPECT_EQ(exact_decimal(0.1F).exponent, 0);
  EXPECT_EQ(exact_decimal(3.0E7F).digits, "3");
  EXPECT_EQ(exact_decimal(3.0E7F).exponent, 8);
  EXPECT_EQ(sixteen_digits(exact_decimal(0.1F)).digits, "1000000014901161");
  EXPECT_EQ(reference_fixed(0.03125F, 7, 4), "  .0313");
  EXPECT_EQ(reference_fixed(123.456789F, 9, 5), "123.45680");
  EXPECT_EQ(reference_fixed(1000.0F, 7, 3), "*******");
  EXPECT_EQ(reference_general(999999.625F, 13, 6), " 1000000.    ");
  EXPECT_EQ(reference_general(9.99999619F, 13, 6), "  10.0000    ");
  EXPECT_EQ(reference_general(0.099999994F, 13, 6), "  .100000E+00");
  EXPECT_EQ(reference_general(-1.0E30F, 13, 6), " -.100000E+31");
}

}  // namespace
}  // namespace swctt
