// The forms of one deck value: reals (with D and bare-sign exponents),
// counts (with b#digits), and r*v repeat counts.
#include "input/value_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace swctt {
namespace {

struct RealCase {
  int line;
  std::string_view text;
  float expected;
};

// Expected values are hex float literals or decimal literals the compiler
// rounds itself, worked out from the decimal text by hand.
TEST(ParseReal, ReadsEveryFormOfTheRealRule) {
  const RealCase cases[] = {
      {__LINE__, "1", 1.0f},
      {__LINE__, "12", 12.0f},  // a whole number is a valid real
      {__LINE__, "+7", 7.0f},
      {__LINE__, "-7", -7.0f},
      {__LINE__, "0.25", 0.25f},
      {__LINE__, "500.", 500.0f},
      {__LINE__, ".8", 0.8f},
      {__LINE__, "-.5", -0.5f},
      {__LINE__, "1e3", 1000.0f},
      {__LINE__, "1E3", 1000.0f},
      {__LINE__, "1E+3", 1000.0f},
      {__LINE__, "-1.5E-2", -0.015f},
      {__LINE__, "2.5D-1", 0.25f},  // D exponent
      {__LINE__, "2.5d-1", 0.25f},
      {__LINE__, "1.5d2", 150.0f},
      {__LINE__, "1.5+3", 1500.0f},  // sign and digits straight after the mantissa
      {__LINE__, "1.5-3", 0.0015f},
      {__LINE__, "-2.+1", -20.0f},
      {__LINE__, "0", 0.0f},
      {__LINE__, "000000000000000000000000000000000000000000000000000000000001.5", 1.5f},
      {__LINE__, "0.0000000000000000000000000000000000000000000000000000000001e58", 1.0f},
      {__LINE__, "1E0000000000000000000000000000000000000000000000000000003", 1000.0f},
      {__LINE__, "0E99999999999999999999", 0.0f},  // zero with any exponent is zero
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    float out = -99.0f;
    ASSERT_EQ(parse_real(c.text, out), ValueStatus::ok);
    EXPECT_EQ(out, c.expected);
  }
}

// One correct rounding from the decimal value, ties to even; never through
// double (which would round twice).
TEST(ParseReal, RoundsTheDecimalValueOnceToTheNearestFloat) {
  const RealCase cases[] = {
      // 2^24 + 1 lies halfway between 2^24 and 2^24 + 2: ties to the even 2^24.
      {__LINE__, "16777217", 16777216.0f},
      // 2^24 + 3 lies halfway between 2^24 + 2 and 2^24 + 4: even is 2^24 + 4.
      {__LINE__, "16777219", 16777220.0f},
      // 1 + 2^-24 exactly, halfway between 1 and 1 + 2^-23: ties to 1.
      {__LINE__, "1.000000059604644775390625", 1.0f},
      // Just above halfway: up. Through double this text becomes exactly
      // 1 + 2^-24 first and would then round to 1.
      {__LINE__, "1.0000000596046447755", 0x1.000002p0f},
      {__LINE__, "1.0000000596046447753906250000000000000000001", 0x1.000002p0f},
      // Just below halfway: down.
      {__LINE__, "1.0000000596046447753906249999999999999999999", 1.0f},
      {__LINE__, "0.1", 0x1.99999ap-4f},
      // The largest float and decimals that round to it: 2^128 - 2^103 is the
      // halfway point to the next (infinite) step; just below it stays finite.
      {__LINE__, "3.4028235e38", 0x1.fffffep127f},
      {__LINE__, "340282356779733661637539395458142568447", 0x1.fffffep127f},
      {__LINE__, "-3.4028235E+38", -0x1.fffffep127f},
      // Underflow is gradual: the smallest subnormal is 2^-149 ~ 1.4013e-45.
      {__LINE__, "1e-45", 0x1p-149f},
      {__LINE__, "1e-40", 0x1.16c2p-133f},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    float out = -99.0f;
    ASSERT_EQ(parse_real(c.text, out), ValueStatus::ok);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ParseReal, ValuesBelowHalfTheSmallestSubnormalBecomeSignedZero) {
  float out = -99.0f;
  ASSERT_EQ(parse_real("1e-50", out), ValueStatus::ok);
  EXPECT_EQ(out, 0.0f);
  EXPECT_FALSE(std::signbit(out));
  ASSERT_EQ(parse_real("-1D-99999999999999999999", out), ValueStatus::ok);
  EXPECT_EQ(out, 0.0f);
  EXPECT_TRUE(std::signbit(out));
}

struct StatusCase {
  int line;
  std::string_view text;
  ValueStatus expected;
};

TEST(ParseReal, RefusesTextOutsideTheFormAndValuesBeyondTheLargestFloat) {
  const StatusCase cases[] = {
      {__LINE__, "", ValueStatus::invalid},
      {__LINE__, "+", ValueStatus::invalid},
      {__LINE__, "-", ValueStatus::invalid},
      {__LINE__, ".", ValueStatus::invalid},
      {__LINE__, "-.", ValueStatus::invalid},
      {__LINE__, "1.2.3", ValueStatus::invalid},  // two decimal points
      {__LINE__, "1e", ValueStatus::invalid},
      {__LINE__, "1e+", ValueStatus::invalid},
      {__LINE__, "1.5+", ValueStatus::invalid},
      {__LINE__, "1.5+-3", ValueStatus::invalid},
      {__LINE__, "1e--5", ValueStatus::invalid},
      {__LINE__, "1e5.0", ValueStatus::invalid},
      {__LINE__, "E5", ValueStatus::invalid},
      {__LINE__, ".E5", ValueStatus::invalid},
      {__LINE__, "1x", ValueStatus::invalid},
      {__LINE__, "12A", ValueStatus::invalid},
      {__LINE__, "1q5", ValueStatus::invalid},
      {__LINE__, "+-1", ValueStatus::invalid},
      {__LINE__, "--1", ValueStatus::invalid},
      {__LINE__, "inf", ValueStatus::invalid},
      {__LINE__, "nan", ValueStatus::invalid},
      {__LINE__, "0x1p3", ValueStatus::invalid},
      {__LINE__, "#1F", ValueStatus::invalid},
      {__LINE__, std::string_view("1\0", 2), ValueStatus::invalid},
      {__LINE__, "1e39", ValueStatus::out_of_range},
      {__LINE__, "-1e39", ValueStatus::out_of_range},
      {__LINE__, "1D99999999999999999999", ValueStatus::out_of_range},
      // 2^128 - 2^103: the halfway point rounds (to even) out of range.
      {__LINE__, "340282356779733661637539395458142568448", ValueStatus::out_of_range},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    float out = -99.0f;
    EXPECT_EQ(parse_real(c.text, out), c.expected);
    EXPECT_EQ(out, -99.0f);  // nothing stored on a failure
  }
}

struct CountCase {
  int line;
  std::string_view text;
  std::int32_t expected;
};

TEST(ParseCount, ReadsDecimalAndBaseForms) {
  const CountCase cases[] = {
      {__LINE__, "0", 0},
      {__LINE__, "5", 5},
      {__LINE__, "+5", 5},
      {__LINE__, "-5", -5},
      {__LINE__, "007", 7},
      {__LINE__, "2147483647", 2147483647},
      {__LINE__, "-2147483647", -2147483647},
      {__LINE__, "#1F", 31},  // base 16 when left out
      {__LINE__, "#1f", 31},
      {__LINE__, "2#101", 5},
      {__LINE__, "36#Z", 35},
      {__LINE__, "36#z", 35},
      {__LINE__, "36#10", 36},
      {__LINE__, "8#777", 511},
      {__LINE__, "-2#101", -5},
      {__LINE__, "+#10", 16},
      {__LINE__, "016#10", 16},
      {__LINE__, "10#0099", 99},
      {__LINE__, "16#7FFFFFFF", 2147483647},
      {__LINE__, "2#1111111111111111111111111111111", 2147483647},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    std::int32_t out = -99;
    ASSERT_EQ(parse_count(c.text, out), ValueStatus::ok);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ParseCount, RefusesOtherFormsLargeMagnitudesAndBadBases) {
  const StatusCase cases[] = {
      {__LINE__, "", ValueStatus::invalid},
      {__LINE__, "+", ValueStatus::invalid},
      {__LINE__, "-", ValueStatus::invalid},
      {__LINE__, "1.0", ValueStatus::invalid},
      {__LINE__, "1.", ValueStatus::invalid},
      {__LINE__, "0.0", ValueStatus::invalid},
      {__LINE__, "1E3", ValueStatus::invalid},
      {__LINE__, "1E0", ValueStatus::invalid},
      {__LINE__, "12A", ValueStatus::invalid},
      {__LINE__, "1+3", ValueStatus::invalid},
      {__LINE__, "--1", ValueStatus::invalid},
      {__LINE__, "#", ValueStatus::invalid},
      {__LINE__, "2#", ValueStatus::invalid},
      {__LINE__, "2#102", ValueStatus::invalid},  // 2 is no digit of base 2
      {__LINE__, "16#G", ValueStatus::invalid},
      {__LINE__, "2#-1", ValueStatus::invalid},
      {__LINE__, "a#1", ValueStatus::invalid},
      {__LINE__, "1.5#1", ValueStatus::invalid},
      {__LINE__, std::string_view("1\0", 2), ValueStatus::invalid},
      {__LINE__, "2147483648", ValueStatus::out_of_range},
      {__LINE__, "-2147483648", ValueStatus::out_of_range},  // magnitude 2^31
      {__LINE__, "99999999999999999999999999", ValueStatus::out_of_range},
      {__LINE__, "#80000000", ValueStatus::out_of_range},
      {__LINE__, "#FFFFFFFF", ValueStatus::out_of_range},
      {__LINE__, "-#80000000", ValueStatus::out_of_range},
      {__LINE__, "37#1", ValueStatus::bad_base},
      {__LINE__, "1#1", ValueStatus::bad_base},
      {__LINE__, "1#0", ValueStatus::bad_base},
      {__LINE__, "0#1", ValueStatus::bad_base},
      {__LINE__, "99999999999999999999#1", ValueStatus::bad_base},
      {__LINE__, "2#1#1", ValueStatus::two_hashes},
      {__LINE__, "##1", ValueStatus::two_hashes},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    std::int32_t out = -99;
    EXPECT_EQ(parse_count(c.text, out), c.expected);
    EXPECT_EQ(out, -99);  // nothing stored on a failure
  }
}

TEST(SplitRepeat, SplitsRepeatCountsFromValues) {
  using Kind = RepeatSplit::Kind;
  const struct {
    int line;
    std::string_view text;
    Kind kind;
    std::uint64_t count;
    std::string_view value;
  } cases[] = {
      {__LINE__, "7", Kind::single, 1, "7"},
      {__LINE__, "3*7", Kind::repeat, 3, "7"},
      {__LINE__, "2*", Kind::repeat, 2, ""},  // r null values
      {__LINE__, "002*0.5", Kind::repeat, 2, "0.5"},
      {__LINE__, "1*x", Kind::repeat, 1, "x"},  // the value is checked by its type later
      {__LINE__, "99999999999999999999*1", Kind::repeat, kRepeatCap, "1"},
      {__LINE__, "0*5", Kind::zero, 0, "5"},
      {__LINE__, "000*", Kind::zero, 0, ""},
      {__LINE__, "2*3*4", Kind::two_repeats, 0, "3*4"},
      {__LINE__, "2**", Kind::two_repeats, 0, "*"},
      // Not a repeat count before the '*': the whole text is one (bad) value.
      {__LINE__, "*3", Kind::single, 1, "*3"},
      {__LINE__, "-2*3", Kind::single, 1, "-2*3"},
      {__LINE__, "1.5*3", Kind::single, 1, "1.5*3"},
      {__LINE__, "a*3", Kind::single, 1, "a*3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    const RepeatSplit split = split_repeat(c.text);
    EXPECT_EQ(split.kind, c.kind);
    if (c.kind == Kind::repeat || c.kind == Kind::single) {
      EXPECT_EQ(split.count, c.count);
    }
    EXPECT_EQ(split.value, c.value);
  }
}

}  // namespace
}  // namespace swctt
