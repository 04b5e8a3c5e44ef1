#include "fit/model/model_curve.h"

#include <gtest/gtest.h>

namespace swctt {
namespace {

// Three steps of 10 bbl with A's mean concentrations 1, 3, 2: the curve's
// points are at the steps' middles, 5, 15 and 25 bbl; the steps end at 30.
DataSetResult three_steps() {
  DataSetResult result;
  const float means[] = {1, 3, 2};
  for (int k = 1; k <= 3; ++k) {
    ResponseStep step;
    step.step = k;
    step.QSTEP = 10;
    step.QCUM = static_cast<float>(10 * k);
    step.CAAVE = means[k - 1];
    step.CBAVE = 2 * means[k - 1];
    result.response.push_back(step);
  }
  return result;
}

TEST(ModelCurve, JoinsTheStepMiddlesAndHoldsTheEndValues) {
  const ModelCurve a(three_steps(), Tracer::kA);
  struct Case {
    int line;
    double volume, expected;
  };
  const Case cases[] = {
      {__LINE__, 0, 1},                           // before the first middle: the first step's value
      {__LINE__, 5, 1},                           // at a middle: the step's mean
      {__LINE__, 10, 2},                          // halfway between 1 and 3
      {__LINE__, 17.5, 2.75},                     // a quarter of the way from 3 to 2
      {__LINE__, 25, 2},      {__LINE__, 28, 2},  // after the last middle, inside the last step
      {__LINE__, 30, 2},                          // the end of the last step
      {__LINE__, 30.5, 0},                        // beyond it: produced out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_DOUBLE_EQ(a.at(c.volume), c.expected);
  }
  EXPECT_DOUBLE_EQ(ModelCurve(three_steps(), Tracer::kB).at(10), 4);
}

TEST(ModelCurve, StepsWithoutVolumeAreLeftOut) {
  DataSetResult result = three_steps();
  result.response[1].QSTEP = 0;
  result.response[1].QCUM = 10;
  result.response[1].CAAVE.reset();
  result.response[2].QCUM = 20;
  const ModelCurve a(result, Tracer::kA);
  ASSERT_EQ(a.points().size(), 2u);
  EXPECT_EQ(a.points()[1], (std::pair<double, double>(15, 2)));
  EXPECT_DOUBLE_EQ(a.at(10), 1.5);
}

TEST(ModelCurve, AnEmptyResponseIsZeroEverywhere) {
  const ModelCurve a(DataSetResult{}, Tracer::kA);
  EXPECT_EQ(a.at(0), 0);
  EXPECT_EQ(a.at(100), 0);
}

}  // namespace
}  // namespace swctt
