// The bootstrap's data sets: at every measured value the best fit's model
// (the measured value less its residual over the tracer's weight) plus, per
// tracer, one of the fit's centred residuals scaled by sqrt(n / (n - p)),
// drawn with replacement; or normal noise of their level. Worked on a tiny
// data set whose residuals are given.
#include "fit/uncertainty/bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "state/error.h"

namespace swctt {
namespace {

// Four measured values of A and two of B (the last two rows have none).
MeasuredData measured() {
  MeasuredData data;
  data.name = "m.csv";
  data.has_a = data.has_b = true;
  const double a[] = {1.2, 2.9, 2.3, 0.6};
  const double b[] = {0.6, 0.9};
  for (int k = 0; k < 4; ++k) {
    MeasuredPoint p;
    p.line = k + 2;
    p.volume = 5 + 10 * k;
    p.a = a[k];
    if (k < 2) p.b = b[k];
    data.points.push_back(p);
  }
  return data;
}

// A's residuals are weighted by 1, B's by 2: in concentration units A is off
// its model by +0.2, -0.1, +0.3, -0.4 and B by +0.1, -0.1.
const std::vector<double> kResiduals{0.2, -0.1, 0.3, -0.4, 0.2, -0.2};

TEST(Bootstrap, ResamplesEachTracersCentredAndScaledResiduals) {
  const Misfit misfit(measured(), Weights{1, 2});
  // n = 6 residuals, p = 2 values: scaled by sqrt(6 / 4). A's residuals
  // average 0, B's too.
  const BootstrapData bootstrap(misfit, kResiduals, NoiseModel::kResiduals, 2);
  const double scale = std::sqrt(1.5);
  const std::vector<double> a_residuals{0.2 * scale, -0.1 * scale, 0.3 * scale, -0.4 * scale};
  const std::vector<double> b_residuals{0.1 * scale, -0.1 * scale};
  EXPECT_NEAR(bootstrap.level(Tracer::kA), scale * std::sqrt((0.04 + 0.01 + 0.09 + 0.16) / 4),
              1e-12);
  EXPECT_NEAR(bootstrap.level(Tracer::kB), scale * 0.1, 1e-12);
  EXPECT_EQ(bootstrap.level(Tracer::kC), 0);
  // The model at each measured value: A 1, 3, 2, 1; B 0.5, 1.
  const double model[] = {1, 3, 2, 1, 0.5, 1};
  std::vector<bool> seen(4, false);
  for (std::uint64_t draw = 0; draw < 50; ++draw) {
    RandomStream random(3, DrawStream::kTest, draw);
    const Misfit d = bootstrap.draw(random);
    ASSERT_EQ(d.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(d.tracer(i), misfit.tracer(i));
      const double r = d.measured(i) - model[i];
      const std::vector<double>& set = i < 4 ? a_residuals : b_residuals;
      const auto found =
          std::find_if(set.begin(), set.end(), [&](double x) { return std::abs(x - r) < 1e-12; });
      ASSERT_NE(found, set.end()) << r;
      if (i < 4) seen[static_cast<std::size_t>(found - set.begin())] = true;
    }
  }
  // With replacement: every residual of A turns up somewhere in 200 picks.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4);
  // The same stream gives the same data set; the weights stay.
  RandomStream first(3, DrawStream::kTest, 9), again(3, DrawStream::kTest, 9);
  const Misfit one = bootstrap.draw(first);
  EXPECT_EQ(one.measured(2), bootstrap.draw(again).measured(2));
  EXPECT_EQ(one.weights().b, 2);
}

TEST(Bootstrap, NormalNoiseHasTheResidualLevel) {
  // 400 values of A with residuals alternately +0.5 and -0.5: the noise's
  // SD must match the scaled residuals' level within its sampling error
  // (some 3.5 %).
  MeasuredData data;
  data.name = "m.csv";
  data.has_a = true;
  std::vector<double> residuals;
  for (int k = 0; k < 400; ++k) {
    MeasuredPoint p;
    p.line = k + 2;
    p.volume = k + 0.5;
    p.a = 10;
    data.points.push_back(p);
    residuals.push_back(k % 2 == 0 ? 0.5 : -0.5);
  }
  const Misfit misfit(data, Weights{1, 0});
  const BootstrapData bootstrap(misfit, residuals, NoiseModel::kNormal, 2);
  const double level = 0.5 * std::sqrt(400.0 / 398);
  EXPECT_NEAR(bootstrap.level(Tracer::kA), level, 1e-12);
  RandomStream random(5, DrawStream::kTest, 0);
  const Misfit d = bootstrap.draw(random);
  double sum = 0;
  // The model is 10 less the residual: 9.5 and 10.5 in turn.
  for (std::size_t i = 0; i < d.size(); ++i) {
    const double noise = d.measured(i) - (10 - residuals[i]);
    sum += noise * noise;
  }
  EXPECT_NEAR(std::sqrt(sum / 400), level, 0.1 * level);
}

TEST(Bootstrap, NeedsMoreResidualsThanValues) {
  const Misfit misfit(measured(), Weights{1, 2});
  EXPECT_THROW(BootstrapData(misfit, kResiduals, NoiseModel::kResiduals, 6), Error);
  EXPECT_THROW(BootstrapData(misfit, {0.1, 0.2}, NoiseModel::kResiduals, 1), Error);
}

}  // namespace
}  // namespace swctt
