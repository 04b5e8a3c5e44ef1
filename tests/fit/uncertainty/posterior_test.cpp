// The posterior of a fit whose model is nearly linear about its optimum, with
// the noise's SD given, is the Gaussian of the linearisation: mean the best
// fit, covariance (J' W J)^-1, J the Jacobian of the scaled residuals and W
// one over each scaled residual's variance. The sampler, its starts, the
// burn-in and the thinning must reproduce its SDs and correlation within a
// few percent. The reference comes from the Jacobian, not from the sampler.
#include "fit/uncertainty/posterior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/solving/staged_fit.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

TEST(Posterior, OfANearlyLinearFitWithKnownNoiseIsItsLinearisedGaussian) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "32 walkers x 3,000 steps: run in the release tree";
#endif
  DeckValues truth = validation_deck(40);
  truth.layers[0].XLMIX = 1;
  ForwardModel model;
  const DataSetResult& truth_run = model.run(truth);
  double peak_a = 0, peak_b = 0;
  for (const ResponseStep& step : truth_run.response) {
    peak_a = std::max(peak_a, static_cast<double>(*step.CAAVE));
    peak_b = std::max(peak_b, static_cast<double>(*step.CBAVE));
  }
  SamplingPlan plan;
  plan.stride = 1;
  const MeasuredData data = sample_response(truth_run, plan);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  DeckValues start = truth;
  start.layers[0].SOR = 0.2f;
  start.layers[0].RATEK = 0.08f;
  const ParameterSet parameters({"SOR", "RATEK"}, start);
  const FitResult best = fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
  ASSERT_TRUE(best.converged);

  // The noise the data were made with: 2 % of each tracer's peak.
  PosteriorSettings settings;
  settings.sd_a = plan.noise * peak_a;
  settings.sd_b = plan.noise * peak_b;
  settings.walkers = 32;
  settings.steps = 3000;
  ThreadPool pool(run_threads(std::nullopt, std::nullopt));
  settings.pool = &pool;
  const PosteriorResult posterior = sample_posterior(parameters, misfit, best, {}, settings);
  for (const ChainWarning& w : posterior.diagnostics.warnings) ADD_FAILURE() << w.message;

  // (J' W J)^-1 at the best fit, by hand for two values.
  FitProblem problem(parameters, misfit, model);
  const std::size_t m = misfit.size();
  std::vector<double> r(m), jacobian(2 * m);
  ASSERT_TRUE(problem.jacobian(best.x.data(), r.data(), jacobian.data()));
  double a = 0, b = 0, c = 0;  // J' W J = [[a, b], [b, c]]
  for (std::size_t i = 0; i < m; ++i) {
    const Tracer t = misfit.tracer(i);
    const double sd = misfit.weights().of(t) * (t == Tracer::kA ? *settings.sd_a : *settings.sd_b);
    const double w = 1 / (sd * sd);
    a += w * jacobian[2 * i] * jacobian[2 * i];
    b += w * jacobian[2 * i] * jacobian[2 * i + 1];
    c += w * jacobian[2 * i + 1] * jacobian[2 * i + 1];
  }
  const double det = a * c - b * b;
  const double sd[2] = {std::sqrt(c / det), std::sqrt(a / det)};
  const double correlation = -b / std::sqrt(a * c);

  // With some 30 walkers x 2900 kept steps over an autocorrelation time of
  // some 35, a mean is known to 2 % of its SD and an SD to 1.5 %.
  for (std::size_t j = 0; j < 2; ++j) {
    SCOPED_TRACE(posterior.names[j]);
    const Summary& s = posterior.summaries[j];
    EXPECT_NEAR(s.mean, best.x[j], 0.1 * sd[j]);
    EXPECT_NEAR(s.sd / sd[j], 1, 0.06);
    // A Gaussian's P5 .. P95 is its mean -+ 1.645 SD.
    EXPECT_NEAR((s.percentiles[4] - s.percentiles[0]) / (2 * 1.6449 * sd[j]), 1, 0.08);
  }
  const std::vector<double> sor = posterior.chain.pooled(0, posterior.diagnostics.burn_in, 1);
  const std::vector<double> ratek = posterior.chain.pooled(1, posterior.diagnostics.burn_in, 1);
  double cov = 0;
  for (std::size_t i = 0; i < sor.size(); ++i) {
    cov += (sor[i] - posterior.summaries[0].mean) * (ratek[i] - posterior.summaries[1].mean);
  }
  cov /= static_cast<double>(sor.size() - 1);
  EXPECT_NEAR(cov / (posterior.summaries[0].sd * posterior.summaries[1].sd), correlation, 0.05);
}

}  // namespace
}  // namespace swctt
