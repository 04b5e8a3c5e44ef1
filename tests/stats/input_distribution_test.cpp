// --uncertain: the NAME=MEAN:SD and NAME=LO..HI forms, their errors, and the
// distributions' densities and draws.
#include "stats/input_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/error.h"

namespace swctt {
namespace {

// Text given to parse_uncertain_inputs becomes named InputDistribution objects, and the first two
// tests check the values read and the exact wording of refusals. The later tests build
// distributions through the normal and uniform factories, without the parser. They check
// log_density against known values and a numerical integral, then compare the moments of draw()
// with mean() and sd(). The draws come from a fixed seed, so the statistical bounds give the same
// result on each run.
TEST(InputDistribution, ReadsNormalAndUniformInputs) {
  const std::vector<UncertainInput> inputs =
      parse_uncertain_inputs("partk=4:0.3, POR=0.2..0.3,H = -1e1..2.5e1");
  ASSERT_EQ(inputs.size(), 3u);
  // Names are put in upper case, while text() below gives the distribution back as it was typed.
  EXPECT_EQ(inputs[0].name, "PARTK");
  EXPECT_EQ(inputs[0].distribution.shape(), InputDistribution::Shape::kNormal);
  EXPECT_EQ(inputs[0].distribution.mean(), 4);
  EXPECT_EQ(inputs[0].distribution.sd(), 0.3);
  EXPECT_EQ(inputs[0].distribution.text(), "4:0.3");
  EXPECT_EQ(inputs[1].name, "POR");
  EXPECT_EQ(inputs[1].distribution.shape(), InputDistribution::Shape::kUniform);
  EXPECT_EQ(inputs[1].distribution.low(), 0.2);
  EXPECT_EQ(inputs[1].distribution.high(), 0.3);
  EXPECT_EQ(inputs[1].distribution.text(), "0.2..0.3");
  EXPECT_EQ(inputs[2].name, "H");
  // Spaces around the name and the equals sign are dropped, and the split falls at the double dot,
  // not at the decimal point of 2.5e1.
  EXPECT_EQ(inputs[2].distribution.low(), -10);
  EXPECT_EQ(inputs[2].distribution.high(), 25);
  // Both are derived from the ends: (-10 + 25) / 2 = 7.5, and the width 35 over sqrt(12), about
  // 10.1. Hence the comparison to within rounding.
  EXPECT_DOUBLE_EQ(inputs[2].distribution.mean(), 7.5);
  EXPECT_DOUBLE_EQ(inputs[2].distribution.sd(), 35 / std::sqrt(12.0));
}

// Messages about one item quote it whole as typed. Duplicates are found after the change to upper
// case, so partk clashes with PARTK. Blank items are skipped, which leaves " , " with nothing
// named.
TEST(InputDistribution, RefusesWhatIsNotADistribution) {
  struct Case {
    int line;
    const char* list;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, "PARTK=4:-0.3", "--uncertain: 'PARTK=4:-0.3': the SD must be positive"},
      {__LINE__, "PARTK=4:0", "--uncertain: 'PARTK=4:0': the SD must be positive"},
      {__LINE__, "H=5..4", "--uncertain: 'H=5..4': the range is empty: LO must be below HI"},
      {__LINE__, "H=4..4", "--uncertain: 'H=4..4': the range is empty: LO must be below HI"},
      {__LINE__, "PARTK=four:0.3", "--uncertain: 'PARTK=four:0.3': 'four' is not a finite number"},
      {__LINE__, "PARTK=4:", "--uncertain: 'PARTK=4:': '' is not a finite number"},
      {__LINE__, "PARTK=inf:1", "--uncertain: 'PARTK=inf:1': 'inf' is not a finite number"},
      {__LINE__, "H=1..2x", "--uncertain: 'H=1..2x': '2x' is not a finite number"},
      {__LINE__, "PARTK=4",
       "--uncertain: 'PARTK=4': expected NAME=MEAN:SD (normal) or NAME=LO..HI (uniform)"},
      {__LINE__, "PARTK",
       "--uncertain: 'PARTK': expected NAME=MEAN:SD (normal) or NAME=LO..HI (uniform)"},
      {__LINE__, "=4:0.3",
       "--uncertain: '=4:0.3': expected NAME=MEAN:SD (normal) or NAME=LO..HI (uniform)"},
      {__LINE__, "PARTK=4:0.3,partk=5:1", "--uncertain: 'PARTK' is named twice"},
      {__LINE__, " , ", "--uncertain: no value named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse_uncertain_inputs(c.list);
      ADD_FAILURE() << "refused nothing";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      // Every refusal of the list carries the same status, whichever rule it breaks.
      EXPECT_EQ(error.status(), 2);
    }
  }
  // The factories check their arguments themselves, so a caller that bypasses the parser is
  // refused too.
  EXPECT_THROW(InputDistribution::normal(1, -1), Error);
  EXPECT_THROW(InputDistribution::uniform(1, 1), Error);
}

TEST(InputDistribution, DensitiesAreNormalised) {
  // The standard normal's density at its mean is 1 / sqrt(2 pi).
  EXPECT_NEAR(std::exp(InputDistribution::normal(0, 1).log_density(0)), 0.3989422804014327, 1e-15);
  const InputDistribution partk = InputDistribution::normal(4, 0.3);
  // The peak scales with 1 / SD: 0.3989 / 0.3 = 1.33. A density without that factor would pass for
  // SD 1 alone.
  EXPECT_NEAR(std::exp(partk.log_density(4)), 0.3989422804014327 / 0.3, 1e-14);
  // 4.3 is one SD from the mean, and in the difference the normalising constant cancels, leaving
  // -1/2.
  EXPECT_NEAR(partk.log_density(4.3) - partk.log_density(4), -0.5, 1e-12);
  const InputDistribution por = InputDistribution::uniform(0.2, 0.3);
  // The density is 1 over the width: 1 / (0.3 - 0.2) = 10.
  EXPECT_NEAR(std::exp(por.log_density(0.25)), 10, 1e-12);
  EXPECT_EQ(por.log_density(0.31), -INFINITY);
  EXPECT_EQ(por.log_density(0.19), -INFINITY);
  // Trapezoid rule over mean +- 10 SD and over the range.
  for (const InputDistribution& d : {partk, por}) {
    // For 4:0.3 the sum runs from 1 to 7, and the tails beyond are far below the tolerance. The
    // uniform's own range is used because its density jumps at the ends, where a wider grid would
    // lose accuracy.
    const double lo =
        d.shape() == InputDistribution::Shape::kNormal ? d.mean() - 10 * d.sd() : d.low();
    const double hi =
        d.shape() == InputDistribution::Shape::kNormal ? d.mean() + 10 * d.sd() : d.high();
    constexpr int kPieces = 20000;
    double integral = 0;
    for (int i = 0; i <= kPieces; ++i) {
      // The half weights matter for the uniform, whose density is not 0 at the ends. Treating one
      // end as outside would lose 0.5 / 20000 = 2.5e-5, more than the 1e-6 allowed.
      const double weight = (i == 0 || i == kPieces) ? 0.5 : 1;
      integral += weight * std::exp(d.log_density(lo + (hi - lo) * i / kPieces));
    }
    EXPECT_NEAR(integral * (hi - lo) / kPieces, 1, 1e-6);
  }
}

TEST(InputDistribution, DrawsHaveTheDistributionsMoments) {
  constexpr int kDraws = 100000;
  for (const InputDistribution& d :
       {InputDistribution::normal(4, 0.3), InputDistribution::uniform(0.2, 0.3)}) {
    SCOPED_TRACE(d.text());
    // Made anew for each distribution, so its draws do not depend on how many the previous one
    // took.
    RandomStream random(11, DrawStream::kUncertainInputs, 0);
    double sum = 0, squares = 0;
    for (int i = 0; i < kDraws; ++i) {
      const double x = d.draw(random);
      // A draw where the density is 0 has log density -infinity; the test stops at the first one.
      ASSERT_TRUE(std::isfinite(d.log_density(x)));
      sum += x;
      squares += x * x;
    }
    const double mean = sum / kDraws;
    // Mean of squares less square of the mean: for 4:0.3 about 16.09 - 16 = 0.09, whose root is
    // 0.3. Dividing by n instead of n - 1 makes no visible difference at 100,000 draws.
    const double sd = std::sqrt(squares / kDraws - mean * mean);
    // 4 standard errors; that of the SD is at most sd / sqrt(n) for these shapes.
    EXPECT_NEAR(mean, d.mean(), 4 * d.sd() / std::sqrt(kDraws));
    // For 4:0.3 the tolerance is 4 x 0.3 / sqrt(100000), about 0.0038.
    EXPECT_NEAR(sd, d.sd(), 4 * d.sd() / std::sqrt(kDraws));
  }
}

}  // namespace
}  // namespace swctt
