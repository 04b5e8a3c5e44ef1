// What --vary, --limit, --noise and the sampling take, and what they refuse.
#include "design/plan_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/limits.h"
#include "design/noise_level.h"
#include "design/sampling.h"
#include "state/error.h"
#include "support/usage_error.h"

namespace swctt {
namespace {

using test::usage_error;

// Names are matched without regard to case, and a hyphen stands for the underscore: "tinj" and
// "sample-every" name the same values as TINJ and SAMPLE_EVERY.
TEST(ParseVary, GridsOfPlanValues) {
  const DesignAxis soak = parse_vary("TSOAK=1:3:0.5");
  EXPECT_EQ(soak.value, PlanValue::kTSOAK);
  EXPECT_EQ(soak.values, (std::vector<double>{1, 1.5, 2, 2.5, 3}));
  // Deck values are reals: 0.1 as a float.
  EXPECT_EQ(parse_vary("tinj=0.1:0.1:1").values, std::vector<double>{static_cast<float>(0.1)});
  const DesignAxis samples = parse_vary("SAMPLES=20:100:40");
  EXPECT_EQ(samples.value, PlanValue::kSamples);
  EXPECT_EQ(samples.values, (std::vector<double>{20, 60, 100}));
  EXPECT_EQ(parse_vary("sample-every=5:15:5").value, PlanValue::kSampleEvery);
  // A last value within a millionth of a step of HI is on the grid.
  EXPECT_EQ(parse_vary("QITOT=100:299.9999999:100").values, (std::vector<double>{100, 200, 300}));
  // The gap to 300 is 0.01 / 100 = 1e-4 of a step, more than the tolerated millionth, so the grid
  // stops at 200. In the case above it is 1e-9 of a step.
  EXPECT_EQ(parse_vary("QITOT=100:299.99:100").values, (std::vector<double>{100, 200}));
}

TEST(ParseVary, RefusesWhatIsNotAPlanValueOrAGrid) {
  struct Case {
    // The row's own source line goes into the trace, so that a failure points to the row and not
    // to the shared loop.
    int line;
    // The message is looked for as a substring, so a row may give just the part that tells its
    // refusal from the others.
    std::string text, message;
  };
  // Each text should break one rule. SAMPLES=100:20000:100 has 200 values and so is refused for
  // its range, not its length, while TSOAK=0:20000:1 has 20001 allowed values and fails on length
  // alone.
  const Case cases[] = {
      {__LINE__, "SOR=0.1:0.3:0.1",
       "--vary: 'SOR' is not a value of the plan that a design may change: one of TINJ, TFLOW, "
       "TSOAK, TPROD, QITOT, QPTOT, SAMPLES, SAMPLE_EVERY"},
      {__LINE__, "PARTK=3:5:1", "--vary: 'PARTK' is not a value of the plan"},
      {__LINE__, "TSOAK", "--vary: 'TSOAK' is not of the form NAME=LO:HI:STEP"},
      {__LINE__, "TSOAK=1:2", "is not of the form NAME=LO:HI:STEP"},
      {__LINE__, "TSOAK=1:x:1", "is not of the form NAME=LO:HI:STEP"},
      {__LINE__, "TSOAK=3:1:1", "needs STEP > 0 and HI >= LO"},
      {__LINE__, "TSOAK=1:3:0", "needs STEP > 0 and HI >= LO"},
      {__LINE__, "TSOAK=-1:3:1", "TSOAK must be >= 0"},
      {__LINE__, "TFLOW=0:3:1", "TFLOW must be > 0"},
      {__LINE__, "SAMPLES=0:10:5", "SAMPLES must be in [1, 10000]"},
      {__LINE__, "SAMPLES=100:20000:100", "SAMPLES must be in [1, 10000]"},
      {__LINE__, "SAMPLES=10:20:2.5", "sample counts are whole numbers"},
      {__LINE__, "TSOAK=0:20000:1", "has more than 10000 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    // A text that is accepted yields an empty message, in which no row's fragment is found, so a
    // missing refusal fails the test too.
    const std::string message = usage_error([&] { parse_vary(c.text); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(CheckAxes, OneOrTwoAxesOfAtMostTenThousandDesigns) {
  const DesignAxis soak = parse_vary("TSOAK=1:100:1");     // 100 values
  const DesignAxis slug = parse_vary("TINJ=0.01:1:0.01");  // 100 values
  // 100 x 100 = 10000 designs is exactly the limit and still passes.
  EXPECT_EQ(usage_error([&] { check_axes({soak, slug}); }), "");
  EXPECT_EQ(grid_size({soak, slug}), 10000u);
  const DesignAxis flow = parse_vary("TFLOW=1:1.01:0.01");  // 2 values
  EXPECT_EQ(usage_error([&] {
              check_axes({soak, parse_vary("TINJ=0.01:1.01:0.01")});
            }),
            "--vary: the grid has 10100 designs, more than 10000");
  // The three axes would also make 100 x 100 x 2 = 20000 designs; the expected message shows that
  // the number of axes is reported ahead of the grid's size.
  EXPECT_EQ(usage_error([&] {
              check_axes({soak, slug, flow});
            }),
            "--vary: at most two values at a time");
  // The repeated axis gives 10000 designs, within the limit, so that only the repetition can be
  // the reason.
  EXPECT_EQ(usage_error([&] { check_axes({soak, soak}); }), "--vary: TSOAK is varied twice");
  EXPECT_NE(usage_error([&] {
              check_axes({parse_vary("SAMPLES=10:20:10"), parse_vary("SAMPLE_EVERY=5:10:5")});
            }).find("two ways of one sampling"),
            std::string::npos);
}

// The index counts through the last axis first: with three QITOT values, index 5 = 1 x 3 + 2 takes
// the second TSOAK and the third QITOT. Without axes, index 0 is a design that changes nothing.
TEST(GridValues, TheFirstAxisVariesSlowest) {
  const std::vector<DesignAxis> axes{parse_vary("TSOAK=1:2:1"), parse_vary("QITOT=10:30:10")};
  EXPECT_EQ(grid_values(axes, 0), (std::vector<double>{1, 10}));
  EXPECT_EQ(grid_values(axes, 2), (std::vector<double>{1, 30}));
  EXPECT_EQ(grid_values(axes, 3), (std::vector<double>{2, 10}));
  EXPECT_EQ(grid_values(axes, 5), (std::vector<double>{2, 30}));
  EXPECT_EQ(grid_values({}, 0), std::vector<double>{});
}

// The order of the calls matters: the spacing is set first, so that setting the count afterwards
// can show that it clears the spacing. The count reads as NaN while the spacing is in force.
TEST(SetPlanValue, WritesTheDeckOrSwitchesTheSampling) {
  Design design;
  set_plan_value(PlanValue::kQPTOT, 250, design);
  EXPECT_EQ(design.deck.data_set.QPTOT, 250);
  set_plan_value(PlanValue::kSampleEvery, 12.5, design);
  EXPECT_EQ(design.sampling.every, 12.5);
  EXPECT_TRUE(std::isnan(plan_value(PlanValue::kSamples, design)));
  set_plan_value(PlanValue::kSamples, 40, design);
  EXPECT_FALSE(design.sampling.every);
  EXPECT_EQ(plan_value(PlanValue::kSamples, design), 40);
}

// A count of 4 over 100 bbl gives stretches of 25, sampled at 12.5, 37.5 and so on. A spacing
// keeps whole stretches only: 25 fits exactly four times, 200 not once.
TEST(SampleVolumes, TheMiddlesOfEqualStretches) {
  Sampling four;
  four.count = 4;
  EXPECT_EQ(sample_volumes(four, 100), (std::vector<double>{12.5, 37.5, 62.5, 87.5}));
  Sampling every;
  every.every = 30;
  // 90 .. 100 is cut short by the end of production: not a sample.
  EXPECT_EQ(sample_volumes(every, 100), (std::vector<double>{15, 45, 75}));
  every.every = 25;
  EXPECT_EQ(sample_volumes(every, 100).size(), 4u);
  every.every = 200;
  EXPECT_TRUE(sample_volumes(every, 100).empty());
  // 100 / 1e-12 = 1e14 samples could not be held in memory as a vector, so the count must come
  // from arithmetic and not from the list's size.
  every.every = 1e-12;
  EXPECT_EQ(sample_count(every, 100), 100000000000000u) << "counted, not listed";
  EXPECT_TRUE(sample_volumes(four, 0).empty());
}

// Injected is QITOT x TFLOW = 400 x 1.5 = 600, and the days are 1.5 + 4 + 6 = 11.5.
TEST(DesignTotals, VolumeDaysAndSamplesOfAPlan) {
  Design design;
  DataSetInputs& d = design.deck.data_set;
  d.QITOT = 400;
  d.QPTOT = 250;
  d.TFLOW = 1.5;
  d.TSOAK = 4;
  d.TPROD = 6;
  design.sampling.every = 100;  // 1500 bbl produced: 15 samples
  const DesignTotals totals = design_totals(design);
  EXPECT_EQ(totals.injected, 600);
  EXPECT_EQ(totals.days, 11.5);
  EXPECT_EQ(totals.samples, 15u);
  // The limits equal the totals, which shows that they are inclusive. They may come as separate
  // texts or joined by commas.
  EXPECT_TRUE(within_limits(parse_limits({"INJECTED=600", "days=11.5,SAMPLES=15"}), totals));
  EXPECT_FALSE(within_limits(parse_limits({"DAYS=11"}), totals));
  EXPECT_FALSE(within_limits(parse_limits({"SAMPLES=14"}), totals));
  EXPECT_TRUE(within_limits({}, totals));
  EXPECT_EQ(limits_text(parse_limits({"INJECTED=600,DAYS=12", "SAMPLES=20"})),
            "INJECTED <= 600 bbl, DAYS <= 12 days, SAMPLES <= 20");
}

TEST(ParseLimits, RefusesOtherNamesAndBadNumbers) {
  EXPECT_NE(usage_error([] { parse_limits({"VOLUME=100"}); }).find("'VOLUME=100' is not a limit"),
            std::string::npos);
  EXPECT_NE(usage_error([] { parse_limits({"DAYS=0"}); }).find("must be a positive number"),
            std::string::npos);
  EXPECT_NE(usage_error([] { parse_limits({"DAYS"}); }).find("must be a positive number"),
            std::string::npos);
  // "inf" reads as a number for the C++ library's conversions, so being positive is not enough: a
  // limit must be finite as well.
  EXPECT_NE(usage_error([] { parse_limits({"DAYS=inf"}); }).find("must be a positive number"),
            std::string::npos);
  EXPECT_EQ(usage_error([] {
              parse_limits({"DAYS=3", "DAYS=4"});
            }),
            "--limit: DAYS is limited twice");
}

// The argument of sd is the peak: 2 % of 50 is 1, and a bare number means a percentage just as
// "5%" does. With "abs" the peak has no effect.
TEST(ParseNoise, APercentageOfThePeakOrAnAbsoluteLevel) {
  EXPECT_TRUE(parse_noise("2").percent);
  EXPECT_EQ(parse_noise("2").sd(50), 1);
  EXPECT_EQ(parse_noise("5%").sd(10), 0.5);
  const NoiseLevel absolute = parse_noise("0.25abs");
  EXPECT_FALSE(absolute.percent);
  EXPECT_EQ(absolute.sd(1000), 0.25);
  // "1e999" is beyond the range of a double, and "2 %" shows that no blank may stand before the
  // sign.
  for (const char* bad : {"", "0", "-1", "abs", "2 %", "1e999", "two"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(usage_error([&] { parse_noise(bad); }).find("is not a noise level"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace swctt
