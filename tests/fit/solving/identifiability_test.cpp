#include "fit/solving/identifiability.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/data/concentration_unit.h"

namespace swctt {
namespace {

FittedValue value(const char* name, double x, double lower, double upper, double low, double high) {
  FittedValue v;
  v.parameter.name = name;
  v.parameter.lower = lower;
  v.parameter.upper = upper;
  v.value = x;
  v.standard_error = (high - low) / 4;
  v.low = low;
  v.high = high;
  return v;
}

TEST(Identifiability, CorrelationsWarningsAndInformationCriteria) {
  FitResult fit;
  fit.values = {value("SOR", 0.25, 0, 0.99, 0.24, 0.26),
                value("XLMIX", 0.5, 0.01, std::numeric_limits<double>::infinity(), 0.1, 5),
                value("FLOW1", 0.6, 0.001, 1, 0.1, 0.95)};
  // Variances 4, 1, 9; SOR with XLMIX 1.96 (r = 0.98), XLMIX with FLOW1 -0.3 (r = -0.1).
  fit.covariance = {4, 1.96, 0, 1.96, 1, -0.3, 0, -0.3, 9};
  fit.residuals = 100;
  fit.cost = 0.5;  // RSS 1
  const Identifiability id = identifiability(fit);
  ASSERT_EQ(id.correlation.size(), 3u);
  EXPECT_DOUBLE_EQ(id.correlation[0][1], 0.98);
  EXPECT_DOUBLE_EQ(id.correlation[1][0], 0.98);
  EXPECT_DOUBLE_EQ(id.correlation[1][2], -0.1);
  EXPECT_EQ(id.correlation[2][2], 1);
  ASSERT_EQ(id.warnings.size(), 2u);
  EXPECT_EQ(id.warnings[0],
            "SOR and XLMIX are correlated (r = 0.98): the data hardly tell them apart; fix one, "
            "or fit a shared value");
  // FLOW1's 0.85 of a stretch of 0.999; XLMIX's bounds are open, SOR's interval narrow.
  EXPECT_EQ(id.warnings[1],
            "the interval of FLOW1, 0.1 .. 0.95, spans more than half its bounds, 0.001 .. 1: the "
            "data determine it poorly");
  // n ln(RSS / n) + 2k and + k ln n, k = 3 values and the variance.
  EXPECT_DOUBLE_EQ(*id.aic, 100 * std::log(0.01) + 8);
  EXPECT_DOUBLE_EQ(*id.bic, 100 * std::log(0.01) + 4 * std::log(100.0));

  // Without a covariance, no correlations; an exact fit has no criteria.
  fit.covariance.clear();
  fit.cost = 0;
  const Identifiability bare = identifiability(fit);
  EXPECT_TRUE(bare.correlation.empty());
  EXPECT_FALSE(bare.aic.has_value());
}

TEST(ConcentrationUnit, ASmallCinjIsWarnedOfWithAUnitToUse) {
  DataSetInputs inputs;
  inputs.CINJ = 100;
  EXPECT_FALSE(concentration_unit_warning(inputs).has_value());
  inputs.CINJ = 0.1f;  // the floor is 1.0E-6 of it
  EXPECT_FALSE(concentration_unit_warning(inputs).has_value());
  inputs.CINJ = 0.002f;  // 5.0E-5 of it
  const auto warning = concentration_unit_warning(inputs);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(*warning,
            "CINJ = 0.002 is small against the scheme's fixed concentration floor 1.0E-7, which is "
            "5e-05 of it (more than 1.0E-5): the results depend on the concentration unit; give "
            "CINJ and the measured concentrations in a unit in which CINJ is at least 1 (for "
            "example ppm; multiplied by 1000, CINJ is 2)");
}

}  // namespace
}  // namespace swctt
