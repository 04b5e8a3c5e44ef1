// Rendering of single fields: every example and edge case of the field rules,
// one table per feature. Expected texts are worked out by hand from the
// rules (16 significant digits of the exact value, half-up rounding to at
// most 7 digits, no zero before the point, right-justified, asterisks).
#include "report/field_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace swctt {
namespace {

enum class Kind { I, F, G };

struct FieldCase {
  int line;
  Kind kind;
  int width;
  int decimals;
  double value;  // converted to the field's type: int32 for I, float for F and G
  const char* expected;
};

std::string render(const FieldCase& c) {
  std::string out(static_cast<std::size_t>(c.width), '?');
  switch (c.kind) {
    case Kind::I:
      format_count(static_cast<std::int32_t>(c.value), c.width, out.data());
      break;
    case Kind::F:
      format_fixed(static_cast<float>(c.value), c.width, c.decimals, out.data());
      break;
    case Kind::G:
      format_general(static_cast<float>(c.value), c.width, c.decimals, out.data());
      break;
  }
  return out;
}

void check_all(std::initializer_list<FieldCase> cases) {
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    EXPECT_EQ(render(c), c.expected);
  }
}

// Stored reals that the examples name by their stored value, as exact floats.
const double kBelowTenth = std::nextafter(0.1F, 0.0F);  // 0.099999994 (0.0999999940395355224609375)
const double kAlmostMillion = 0x1.e847f4p+19;           // 999999.625
const double kAlmostTen = 0x1.3ffff8p+3;                // 9.99999619 (10 - 4 ulp)
const double kNearMillion = 0x1.e847f6p+19;             // -999999.7 is stored as -999999.6875
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FieldFormat, StoredValuesAreTheNamedFloats) {
  EXPECT_EQ(static_cast<float>(kBelowTenth), 0.099999994F);
  EXPECT_EQ(static_cast<float>(kAlmostMillion), 999999.625F);
  EXPECT_EQ(static_cast<float>(kAlmostTen), 9.99999619F);
  EXPECT_EQ(static_cast<float>(kNearMillion), 999999.7F);
}

TEST(FieldFormat, Width) {
  check_all({
      {__LINE__, Kind::I, 3, 0, 1, "  1"},
      {__LINE__, Kind::I, 1, 0, 7, "7"},
      {__LINE__, Kind::I, 3, 0, 999, "999"},
      {__LINE__, Kind::I, 5, 0, 250, "  250"},
      {__LINE__, Kind::I, 11, 0, 2147483647, " 2147483647"},
      {__LINE__, Kind::F, 7, 4, 0.5, "  .5000"},
      {__LINE__, Kind::F, 7, 4, 0.05, "  .0500"},
      {__LINE__, Kind::F, 7, 4, 1.0, " 1.0000"},
      {__LINE__, Kind::F, 7, 3, 999.999, "999.999"},    // stored 999.9990234375: just fits
      {__LINE__, Kind::F, 8, 4, 123.4567, "123.4567"},  // stored 123.456703...
      {__LINE__, Kind::F, 9, 5, 2.5, "  2.50000"},
      {__LINE__, Kind::G, 13, 6, 1.5, "  1.50000    "},
      {__LINE__, Kind::G, 13, 6, 500.0, "  500.000    "},
      {__LINE__, Kind::G, 13, 6, 999999.0, "  999999.    "},  // k = d: no decimal left
      {__LINE__, Kind::G, 14, 7, 12.5, "  12.50000    "},
      {__LINE__, Kind::G, 14, 7, 9999999.0, "  9999999.    "},
      {__LINE__, Kind::G, 8, 1, 0.25, "  .3    "},  // one significant digit, half-up
  });
}

TEST(FieldFormat, Rounding) {
  check_all({
      {__LINE__, Kind::F, 7, 4, 0.03125, "  .0313"},       // exact tie goes up
      {__LINE__, Kind::F, 7, 3, 0.0625, "   .063"},        // exact tie goes up
      {__LINE__, Kind::F, 7, 4, 0.99996, " 1.0000"},       // carry into a new leading digit
      {__LINE__, Kind::F, 7, 4, 0.099996, "  .1000"},      // carry from k = -1 to k = 0
      {__LINE__, Kind::F, 9, 5, 123.456789, "123.45680"},  // 7 digits, the 8th prints 0
      {__LINE__, Kind::F, 7, 4, 0.00005, "  .0000"},       // stored 4.99999987e-5 is below the tie
      {__LINE__, Kind::F, 7, 4, 0.00015, "  .0002"},       // stored 1.50000007e-4 is above the tie
      {__LINE__, Kind::F, 7, 4, 0x1p-14, "  .0001"},       // 6.1035e-5: no digit kept, rounds up
      {__LINE__, Kind::F, 4, 0, 2.5, "  3."},
      {__LINE__, Kind::F, 4, 0, 0.5, "  1."},                    // carry from no digit at all
      {__LINE__, Kind::F, 12, 3, 16777216.0, "16777220.000"},    // 8 digits: the 8th prints 0
      {__LINE__, Kind::G, 13, 6, 1234565.0, "  .123457E+07"},    // exact tie goes up
      {__LINE__, Kind::G, 13, 6, 0.1, "  .100000    "},          // stored 0.100000001
      {__LINE__, Kind::G, 13, 6, 0.015, "  .150000E-01"},        // stored 0.0149999997
      {__LINE__, Kind::G, 13, 6, kBelowTenth, "  .100000E+00"},  // form chosen before rounding
      {__LINE__, Kind::G, 13, 6, kAlmostMillion, " 1000000.    "},
      {__LINE__, Kind::G, 13, 6, kAlmostTen, "  10.0000    "},
      {__LINE__, Kind::G, 13, 6, 0.99999994, "  1.00000    "},   // largest float below 1
      {__LINE__, Kind::G, 14, 7, 0.99999994, "  .9999999    "},  // stored .99999994039...
      {__LINE__, Kind::G, 14, 7, 1.0E-20, "  .1000000E-19"},     // stored 9.99999968e-21
      {__LINE__, Kind::G, 14, 7, 123456.789, "  123456.8    "},  // stored 123456.7890625
  });
}

TEST(FieldFormat, Zero) {
  check_all({
      {__LINE__, Kind::I, 5, 0, 0, "    0"},
      {__LINE__, Kind::F, 7, 4, 0.0, "  .0000"},
      {__LINE__, Kind::F, 7, 4, -0.0, "  .0000"},
      {__LINE__, Kind::F, 7, 4, -0.00004, "  .0000"},  // rounds to zero: no sign
      {__LINE__, Kind::F, 7, 3, -1.0E-30, "   .000"},  // far below the last place
      {__LINE__, Kind::F, 4, 0, 0.0, "  0."},          // d = 0 would show no digit: a lone 0
      {__LINE__, Kind::F, 4, 0, -0.4, "  0."},
      {__LINE__, Kind::G, 13, 6, 0.0, "  .000000    "},
      {__LINE__, Kind::G, 13, 6, -0.0, "  .000000    "},
      {__LINE__, Kind::G, 14, 7, 0.0, "  .0000000    "},
  });
}

TEST(FieldFormat, Negatives) {
  check_all({
      {__LINE__, Kind::I, 3, 0, -1, " -1"},
      {__LINE__, Kind::I, 3, 0, -99, "-99"},
      {__LINE__, Kind::I, 11, 0, -2147483648.0, "-2147483648"},
      {__LINE__, Kind::F, 7, 4, -0.5, " -.5000"},
      {__LINE__, Kind::F, 7, 4, -0.99996, "-1.0000"},
      {__LINE__, Kind::F, 7, 3, -99.999, "-99.999"},   // stored -99.9990005
      {__LINE__, Kind::F, 7, 4, -0.03125, " -.0313"},  // ties go away from zero
      {__LINE__, Kind::G, 13, 6, -2.5, " -2.50000    "},
      {__LINE__, Kind::G, 13, 6, -1.0E30, " -.100000E+31"},
      {__LINE__, Kind::G, 13, 6, -0.015, " -.150000E-01"},
      {__LINE__, Kind::G, 13, 6, -kNearMillion, "-1000000.    "},  // fills all 13 columns
      {__LINE__, Kind::G, 14, 7, -1234567.0, " -1234567.    "},
  });
}

TEST(FieldFormat, ExponentForm) {
  check_all({
      {__LINE__, Kind::G, 13, 6, 2.0E7, "  .200000E+08"},
      {__LINE__, Kind::G, 13, 6, 1.0E6, "  .100000E+07"},  // 10^d itself is too large
      {__LINE__, Kind::G, 13, 6, 1.0E-20, "  .100000E-19"},
      {__LINE__, Kind::G, 13, 6, 0.000012, "  .120000E-04"},
      {__LINE__, Kind::G, 14, 7, 3.0E7, "  .3000000E+08"},
      {__LINE__, Kind::G, 14, 7, 1.0E7, "  .1000000E+08"},
      {__LINE__, Kind::G, 13, 6, 3.4028234663852886e38, "  .340282E+39"},  // largest float
      {__LINE__, Kind::G, 13, 6, 0x1p-149, "  .140130E-44"},               // smallest subnormal
      {__LINE__, Kind::G, 14, 7, -0x1p-149, " -.1401298E-44"},
  });
}

TEST(FieldFormat, Overflow) {
  check_all({
      {__LINE__, Kind::I, 3, 0, -100, "***"},
      {__LINE__, Kind::I, 3, 0, 1000, "***"},
      {__LINE__, Kind::I, 10, 0, -2147483648.0, "**********"},
      {__LINE__, Kind::F, 7, 3, 1000.0, "*******"},
      {__LINE__, Kind::F, 7, 3, 999.9996, "*******"},  // rounds up to 1000.000
      {__LINE__, Kind::F, 7, 3, -100.0, "*******"},
      {__LINE__, Kind::F, 7, 3, -99.9996, "*******"},  // rounds to -100.000
      {__LINE__, Kind::F, 7, 4, 3.0E38, "*******"},
      {__LINE__, Kind::F, 3, 4, 0.5, "***"},    // the decimals alone do not fit
      {__LINE__, Kind::G, 5, 2, 1.5, "*****"},  // "1.5" and four blanks
  });
}

TEST(FieldFormat, NonFinite) {
  check_all({
      {__LINE__, Kind::G, 13, 6, kInf, "     Infinity"},
      {__LINE__, Kind::G, 13, 6, -kInf, "    -Infinity"},
      {__LINE__, Kind::G, 13, 6, kNaN, "          NaN"},
      {__LINE__, Kind::G, 13, 6, -kNaN, "          NaN"},  // NaN shows no sign
      {__LINE__, Kind::F, 8, 4, kInf, "Infinity"},
      {__LINE__, Kind::F, 8, 4, -kInf, "    -Inf"},  // "-Infinity" needs 9
      {__LINE__, Kind::F, 9, 5, -kInf, "-Infinity"},
      {__LINE__, Kind::F, 7, 3, kInf, "    Inf"},
      {__LINE__, Kind::F, 7, 3, kNaN, "    NaN"},
      {__LINE__, Kind::F, 3, 0, kInf, "Inf"},
      {__LINE__, Kind::F, 3, 0, -kInf, "***"},
      {__LINE__, Kind::F, 2, 0, kNaN, "**"},
  });
}

}  // namespace
}  // namespace swctt
