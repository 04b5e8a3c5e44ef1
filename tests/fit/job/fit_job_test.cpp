// The fit job called directly, as Python calls it: what it checks against
// the deck and the data, what its hooks hear, and the arrays of its result.
#include "fit/job/fit_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// Holds a truth deck of one layer, measured data sampled from its modelled response with and
// without noise, and a start deck moved away from the truth. GoogleTest builds a new fixture for
// each test, so a change to these decks cannot reach another test.
class FitJob : public ::testing::Test {
 protected:
  void SetUp() override {
    ForwardModel model;
    SamplingPlan exact;
    exact.noise = 0;
    exact_ = sample_response(model.run(truth_), exact);
    noisy_ = sample_response(model.run(truth_), SamplingPlan{});
    // Only SOR and RATEK differ from the truth. These are the two values a plain FitSpec frees, so
    // a perfect fit can recover the truth exactly.
    start_ = truth_;
    start_.layers[0].SOR = 0.15f;
    start_.layers[0].RATEK = 0.05f;
  }

  DeckValues truth_ = validation_deck(30);
  DeckValues start_;
  MeasuredData exact_, noisy_;
};

// Data made without noise from the truth: the fit lands on it, and its
// curves at the measured points are the measured values.
TEST_F(FitJob, GivesTheFittedCurvesAndResidualsAtTheMeasuredPoints) {
  // A plain FitSpec starts from SOR 0.15 and has to find the truth's 0.25 in values[0].
  const FitJobResult job = run_fit_job(FitSpec{}, start_, exact_);
  ASSERT_TRUE(job.outcome.fit.has_value());
  // GoogleTest evaluates the streamed part only when the check fails, so the optional is read only
  // when it holds a failure.
  EXPECT_FALSE(job.failure.has_value()) << *job.failure;
  EXPECT_NEAR(job.outcome.fit->values[0].value, 0.25, 1e-3);
  ASSERT_TRUE(job.curves.has_value());
  const FittedCurves& curves = *job.curves;
  ASSERT_EQ(curves.volume.size(), exact_.points.size());
  for (std::size_t i = 0; i < exact_.points.size(); ++i) {
    EXPECT_EQ(curves.volume[i], exact_.points[i].volume);
  }
  EXPECT_TRUE(curves.time.empty());  // a volume axis
  // The sampled data have no C values, so only A and B get a curve.
  ASSERT_EQ(curves.curves.size(), 2u);
  EXPECT_EQ(curves.curves[0].tracer, Tracer::kA);
  EXPECT_EQ(curves.curves[1].tracer, Tracer::kB);
  for (const FittedCurves::Curve& curve : curves.curves) {
    SCOPED_TRACE(tracer_name(curve.tracer));
    // The weight and the tolerance below both refer to this largest magnitude, taken separately
    // for each tracer because the two may differ in size.
    double peak = 0;
    for (std::size_t i = 0; i < exact_.points.size(); ++i) {
      peak = std::max(peak, std::abs(*exact_.value(i, curve.tracer)));
    }
    // Peak weights: each tracer's residuals scaled by its largest value.
    EXPECT_DOUBLE_EQ(curve.weight, 1 / peak);
    for (std::size_t i = 0; i < exact_.points.size(); ++i) {
      EXPECT_EQ(curve.measured[i], *exact_.value(i, curve.tracer));
      // The fit only comes close to the truth, so the curve may miss by 0.2 % of the peak.
      EXPECT_NEAR(curve.fitted[i], curve.measured[i], 2e-3 * peak) << i;
      // Measured minus fitted, in the unit of the data: the weight is not multiplied in.
      EXPECT_DOUBLE_EQ(curve.residual[i], curve.measured[i] - curve.fitted[i]);
    }
  }
  // Draws, chain and scan are extras that a plain FitSpec does not ask for.
  EXPECT_FALSE(job.draws.has_value());
  EXPECT_FALSE(job.chain.has_value());
  EXPECT_TRUE(job.scan.empty());
}

TEST_F(FitJob, HooksHearTheJobInItsOrder) {
  // The hooks append to one list, so comparing it at the end checks both which hooks ran and in
  // what order.
  std::vector<std::string> heard;
  FitHooks hooks;
  hooks.ready = [&](const FitJobPlan& plan) {
    heard.push_back("ready");
    // Checked and placed, not yet fitted.
    EXPECT_EQ(plan.outcome.free, (std::vector<std::string>{"SOR", "RATEK"}));
    EXPECT_FALSE(plan.outcome.fit.has_value());
    EXPECT_EQ(plan.parameters.size(), 2u);
    EXPECT_TRUE(plan.grid.has_value());
    EXPECT_TRUE(plan.uncertainty.any());
  };
  hooks.reporter.iteration = [&](int, double, const std::vector<std::string>&,
                                 const std::vector<double>&) {
    // A run of iterations counts once, as their number is not fixed. An iteration reported after
    // "fitted" would add a second entry and fail the comparison.
    if (heard.back() != "iteration") heard.push_back("iteration");
  };
  hooks.fitted = [&](const FitOutcome& outcome) {
    heard.push_back("fitted");
    EXPECT_TRUE(outcome.fit.has_value());
    // This hook runs between the fit and its uncertainty, so the fit is there and the uncertainty
    // is not yet.
    EXPECT_FALSE(outcome.uncertainty.has_value());
  };
  hooks.assessed = [&](const FitJobResult& job) {
    heard.push_back("assessed");
    EXPECT_TRUE(job.outcome.uncertainty.has_value());
    EXPECT_TRUE(job.scan.empty());  // the scan comes last
  };
  FitSpec spec;
  // Profiles and a scan are both asked for, so that the later phases have work to do and their
  // order can be seen.
  spec.uncertainty.profile = true;
  spec.scan = ScanSpec{"SOR", 0.2, 0.3, 0.05};
  const FitJobResult job = run_fit_job(spec, start_, noisy_, hooks);
  EXPECT_EQ(heard, (std::vector<std::string>{"ready", "iteration", "fitted", "assessed"}));
  ASSERT_TRUE(job.grid.has_value());
  EXPECT_EQ(job.scan.size(), 3u);  // 0.2, 0.25, 0.3
}

// The Monte Carlo draws and the posterior's chain come back as arrays of
// the sizes asked for, the same on one thread and on several.
TEST_F(FitJob, TheDrawsAndTheChainAsArraysTheSameOnAnyPool) {
  // The smallest sensible job with both kinds of sampling. The uncertain PARTK joins SOR and RATEK
  // as a third sampled value, and six walkers are just the required twice three.
  FitSpec spec;
  spec.uncertainty.bootstrap = true;
  spec.uncertainty.bootstrap_count = 6;
  spec.uncertainty.uncertain = {{"PARTK", InputDistribution::normal(4, 0.3)}};
  spec.uncertainty.posterior = true;
  spec.uncertainty.walkers = 6;
  spec.uncertainty.steps = 100;
  std::vector<FitJobResult> jobs;
  // Runs the same job on one thread and on three. Each pool lives until its job has returned,
  // since the hooks hold only a pointer to it.
  for (const unsigned threads : {1u, 3u}) {
    ThreadPool pool(threads);
    FitHooks hooks;
    hooks.pool = &pool;
    jobs.push_back(run_fit_job(spec, start_, noisy_, hooks));
  }
  const FitJobResult& job = jobs[0];
  ASSERT_TRUE(job.draws.has_value());
  const MonteCarloDraws& draws = *job.draws;
  EXPECT_EQ(draws.names, (std::vector<std::string>{"SOR", "RATEK", "PARTK"}));
  EXPECT_EQ(draws.count, 6u);
  // A flat array with one row of three values per draw, in the order of the names, so draw d has
  // its SOR at d * 3.
  ASSERT_EQ(draws.values.size(), 6u * 3u);
  ASSERT_EQ(draws.converged.size(), 6u);
  for (std::size_t d = 0; d < draws.count; ++d) {
    // A refit that did not converge still keeps its row, but its values are not held to the range
    // below.
    if (!draws.converged[d]) continue;
    EXPECT_GT(draws.values[d * 3], 0.1);  // a SOR near the truth's 0.25
    EXPECT_LT(draws.values[d * 3], 0.4);
  }
  ASSERT_TRUE(job.chain.has_value());
  const PosteriorChain& chain = *job.chain;
  EXPECT_EQ(chain.names, (std::vector<std::string>{"SOR", "RATEK", "PARTK"}));
  EXPECT_EQ(chain.walkers, 6u);
  EXPECT_EQ(chain.steps, 100u);
  // 100 steps of 6 walkers with 3 values each make 1800 numbers; the log density has one per
  // walker and step, 600.
  EXPECT_EQ(chain.samples.size(), 100u * 6u * 3u);
  EXPECT_EQ(chain.log_density.size(), 100u * 6u);
  EXPECT_LT(chain.burn_in, chain.steps);
  EXPECT_GE(chain.thin, 1u);

  const FitJobResult& other = jobs[1];
  ASSERT_TRUE(other.draws && other.chain);
  // Compared one by one because NaN does not equal itself: a draw without a value must be NaN in
  // both runs, and other values must match exactly.
  for (std::size_t k = 0; k < draws.values.size(); ++k) {
    EXPECT_TRUE(draws.values[k] == other.draws->values[k] ||
                (std::isnan(draws.values[k]) && std::isnan(other.draws->values[k])))
        << k;
  }
  EXPECT_EQ(chain.samples, other.chain->samples);
  EXPECT_EQ(job.warnings, other.warnings);
}

// What only the deck or the data can refuse, refused before the fit runs.
TEST_F(FitJob, ChecksTheSpecAgainstTheDeckAndTheData) {
  // A case changes a default spec in one respect and names the status and the full message
  // expected.
  struct Case {
    int line;
    std::function<void(FitSpec&)> change;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, [](FitSpec& s) { s.free = {"SOR3"}; }, 2, "'SOR3': the data set has 1 layer"},
      {__LINE__,
       [](FitSpec& s) {
         s.free = {"SOR", "SOR1"};
       },
       2, "--free: 'SOR' and 'SOR1' both set the same value"},
      {__LINE__,
       [](FitSpec& s) {
         s.bounds = {{"XLMIX", 0.1, 1}};
       },
       2, "--bounds: 'XLMIX' is not free"},
      {__LINE__,
       [](FitSpec& s) {
         s.bounds = {{"SOR", 0.5, 1.2}};
       },
       2, "--bounds: 'SOR=0.5:1.2': SOR must be in [0, 1)"},
      {__LINE__,
       [](FitSpec& s) {
         s.scan = ScanSpec{"BG_B", 0, 1, 0.5};
       },
       2,
       "--scan: 'BG_B' is a value of the misfit alone; scan a deck value (SOR, RATEK, XLMIX or a "
       "flow fraction)"},
      {__LINE__,
       [](FitSpec& s) {
         // The low end 0.5 is allowed; the high end 1.1 breaks the range of SOR, so the scan is
         // refused as a whole.
         s.scan = ScanSpec{"SOR", 0.5, 1.1, 0.1};
       },
       2, "--scan: 'SOR=0.5:1.1:0.1': SOR must be in [0, 1)"},
      {__LINE__, [](FitSpec& s) { s.stages = StageChoice::kCoverThenAll; }, 2,
       "--stages cover,all: the cover tracer's stage needs measured values of the cover tracer (a "
       "CC column)"},
      // The deck's TFLOW is 1 day.
      {__LINE__, [](FitSpec& s) { s.cover_slug = 1.5; }, 2,
       "--cover-slug 1.5: the cover tracer's slug time must be more than 0 and at most the "
       "injection time TFLOW = 1 days"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.posterior = true;
         // PARTK is sampled along with SOR and RATEK, which makes three values and a minimum of
         // six walkers. Four is even but too few.
         s.uncertainty.uncertain = {{"PARTK", InputDistribution::normal(4, 0.3)}};
         s.uncertainty.walkers = 4;
       },
       2,
       "--walkers: the sampler needs an even number of walkers, at least twice the 3 values it "
       "samples; 4 given"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.uncertain = {{"PARTX", InputDistribution::normal(4, 1)}};
       },
       2,
       "--uncertain: 'PARTX': not a value of the deck (the measured values that can be uncertain "
       "are PARTK, CINJ, H, POR, FFLOW, DRIFT)"},
      // No values of C: a weight on C alone leaves nothing to fit.
      {__LINE__,
       [](FitSpec& s) {
         s.weights.kind = WeightSpec::Kind::kFactors;
         s.weights.c = 1;
       },
       1, "the weights leave no measured value to fit"},
      // The first pass runs too, on a spec built by hand.
      {__LINE__, [](FitSpec& s) { s.uncertainty.draws = 10; }, 2,
       "--draws: there is nothing to draw without --bootstrap or --uncertain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new spec for each case, so that one change does not carry over into the next.
    FitSpec spec;
    c.change(spec);
    bool ready = false;
    FitHooks hooks;
    // Set if the job gets as far as the ready hook, which runs before the fitting starts. It must
    // still be false at the end of the case, which shows that the refusal came first.
    hooks.ready = [&](const FitJobPlan&) { ready = true; };
    try {
      run_fit_job(spec, start_, noisy_, hooks);
      // Records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.status(), c.status);
    }
    EXPECT_FALSE(ready);
  }
}

TEST_F(FitJob, AStopEndsItWithTheSignalsStatus) {
  // Set before the job starts, so the result does not depend on when a signal would arrive.
  const StopSignal stop{15};  // SIGTERM
  FitHooks hooks;
  hooks.stop = &stop;
  try {
    run_fit_job(FitSpec{}, start_, noisy_, hooks);
    ADD_FAILURE() << "not stopped";
  } catch (const Error& error) {
    // The usual shell convention of 128 plus the signal number: 128 + 15 = 143.
    EXPECT_EQ(error.status(), 143);
  }
}

// A scan alone fits nothing: the deck's values throughout.
TEST_F(FitJob, AScanAloneRunsTheDeckAsItIs) {
  FitSpec spec;
  // Without a fit there are no fitted curves, and their absence is not reported as a failure.
  spec.fitting = false;
  // From 0.15 to 0.35 in steps of 0.1 gives the points 0.15, 0.25 and 0.35, with the truth in the
  // middle.
  spec.scan = ScanSpec{"SOR", 0.15, 0.35, 0.1};
  const FitJobResult job = run_fit_job(spec, truth_, exact_);
  EXPECT_FALSE(job.outcome.fit.has_value());
  EXPECT_FALSE(job.curves.has_value());
  EXPECT_FALSE(job.failure.has_value());
  // Must hold before the three points are indexed below.
  ASSERT_EQ(job.scan.size(), 3u);
  // The truth's SOR, 0.25, fits the exact data best.
  EXPECT_LT(job.scan[1].rms, job.scan[0].rms);
  EXPECT_LT(job.scan[1].rms, job.scan[2].rms);
}

}  // namespace
}  // namespace swctt
