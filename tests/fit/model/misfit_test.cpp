#include "fit/model/misfit.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fit/command/spec_text.h"
#include "state/error.h"

namespace swctt {
namespace {

MeasuredData measured(const std::string& text) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv");
}

// One step of 10 bbl whose means are A = 2, B = 1: the model is 2 and 1 at
// every volume up to 10 bbl and 0 beyond.
DataSetResult one_step() {
  DataSetResult result;
  ResponseStep step;
  step.step = 1;
  step.QSTEP = 10;
  step.QCUM = 10;
  step.CAAVE = 2;
  step.CBAVE = 1;
  result.response.push_back(step);
  return result;
}

TEST(Weights, PeakNoneAndGivenFactors) {
  const MeasuredData data = measured("QCUM,CA,CB\n1,-8,0.5\n2,4,0.25\n");
  struct Case {
    int line;
    std::string text;
    double a, b;
  };
  const Case cases[] = {
      {__LINE__, "peak", 1.0 / 8, 1.0 / 0.5},  // the largest magnitude, -8, is A's peak
      {__LINE__, "", 1.0 / 8, 1.0 / 0.5},     {__LINE__, "none", 1, 1},
      {__LINE__, "A=2,B=0.5", 2, 0.5},        {__LINE__, "b=3", 0, 3},  // A left out: not fitted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Weights w = weights_for(weights_of(c.text), data);
    EXPECT_DOUBLE_EQ(w.a, c.a);
    EXPECT_DOUBLE_EQ(w.b, c.b);
  }
  for (const std::string bad : {"peaks", "A=", "A=-1", "D=1", "A=1,B=x"}) {
    SCOPED_TRACE(bad);
    try {
      weights_for(weights_of(bad), data);
      FAIL();
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2);
    }
  }
  try {
    weights_for(WeightSpec{}, measured("QCUM,CB\n1,0\n2,0\n"));
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "measured data 'm.csv': every value of CB is 0, so it has no peak to scale by "
                 "(give --weights)");
  }
}

TEST(Misfit, ResidualsAreWeightedMeasuredMinusModelAThenB) {
  const MeasuredData data = measured("QCUM,CA,CB\n5,3,\n8,1,0.5\n12,,0.25\n");
  const Misfit misfit(data, Weights{10, 100});
  ASSERT_EQ(misfit.size(), 4u);
  std::vector<double> r(4);
  misfit.residuals(one_step(), r.data());
  // A at 5 and 8 against 2; B at 8 against 1 and at 12 (beyond the model's last step) against 0.
  EXPECT_EQ(r, (std::vector<double>{10 * (3 - 2), 10 * (1 - 2), 100 * (0.5 - 1), 100 * 0.25}));
  EXPECT_DOUBLE_EQ(misfit.sum_of_squares(one_step()), 100 + 100 + 2500 + 625);
  EXPECT_TRUE(misfit.uses(Tracer::kA));
}

TEST(Misfit, AZeroWeightLeavesTheTracerOut) {
  const MeasuredData data = measured("QCUM,CA,CB\n5,3,0.5\n");
  const Misfit misfit(data, Weights{0, 1});
  EXPECT_EQ(misfit.size(), 1u);
  EXPECT_FALSE(misfit.uses(Tracer::kA));
  EXPECT_TRUE(misfit.uses(Tracer::kB));
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST(Misfit, TheCoverTracerReadsTheCoverRunsAAndTheMisfitsOwnValuesApply) {
  // The deck's run: A = 2, B = 1 up to 10 bbl. The cover run: A (the cover
  // tracer) = 4 up to 10 bbl.
  const DataSetResult run = one_step();
  DataSetResult cover = one_step();
  cover.response[0].CAAVE = 4;
  cover.response[0].CBAVE = 0;
  const MeasuredData data = measured("QCUM,CA,CB,CC\n5,3,0.5,3\n12,,0.5,1\n");
  const Misfit misfit(data, Weights{1, 10, 100});
  ASSERT_EQ(misfit.size(), 5u);
  ResponseAdjustment adjustment;
  adjustment.dilution = 0.5;
  adjustment.background[1] = 0.25;  // B
  adjustment.scale[2] = 2;          // C
  std::vector<double> r(5);
  misfit.residuals(ModelResponse{&run, &cover}, adjustment, r.data());
  // A: 3 - 0.5 x 2; B: 0.5 - (0.5 x 1 + 0.25), and beyond the last step the
  // background alone; C: 3 - 2 x 0.5 x 4, and beyond it 1 - 0.
  const std::vector<double> expected{1 * (3 - 0.5 * 2), 10 * (0.5 - 0.75), 10 * (0.5 - 0.25),
                                     100 * (3 - 4.0), 100 * (1 - 0.0)};
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_DOUBLE_EQ(r[i], expected[i]) << i;

  const Misfit cover_alone = misfit.only(Tracer::kC);
  EXPECT_EQ(cover_alone.size(), 2u);
  EXPECT_FALSE(cover_alone.uses(Tracer::kA));
  EXPECT_TRUE(cover_alone.uses(Tracer::kC));
  std::vector<double> c(2);
  // The cover run alone: nothing reads the deck's own.
  cover_alone.residuals(ModelResponse{nullptr, &cover}, adjustment, c.data());
  EXPECT_DOUBLE_EQ(c[0], expected[3]);
  EXPECT_DOUBLE_EQ(c[1], expected[4]);
}

}  // namespace
}  // namespace swctt
