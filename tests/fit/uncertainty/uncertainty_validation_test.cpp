// Validation that the fit's uncertainty is honest, by simulation from a known
// truth: SOR = 0.25 and RATEK = 0.1/day, measured with 2 % noise on each
// tracer, and a partition coefficient that is only known as PARTK = 4 +- 0.3
// (the laboratory's figure): each data set is made with its own PARTK drawn
// from that distribution, and fitted with the deck's PARTK = 4. The 90 %
// intervals that carry PARTK's error (the Monte Carlo loop over data noise
// and PARTK, and the posterior) must contain the true SOR in 82-97 % of the
// data sets; the linearised interval, which takes PARTK as exact, falls
// well short. Every data set and draw is seeded; the seeds are the first
// ones, not picked to pass. A small deck (40 production steps, a mixing
// length of 1 ft) keeps a forward run near 0.05 ms; the data sets run side
// by side on the pool.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/solving/staged_fit.h"
#include "fit/uncertainty/ensemble.h"
#include "fit/uncertainty/posterior.h"
#include "fit/uncertainty/uncertain_inputs.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"
#include "stats/random_draws.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

constexpr double kTrueSor = 0.25;
constexpr double kPartkMean = 4;
constexpr double kPartkSd = 0.3;
constexpr std::size_t kDataSets = 200;
constexpr std::uint64_t kRunSeed = 1;
// The 90 % intervals of a Monte Carlo loop and of the posterior: P5 .. P95.
constexpr std::size_t kP5 = 0;
constexpr std::size_t kP95 = 4;

DeckValues small_deck() {
  DeckValues deck = validation_deck(40);
  deck.layers[0].XLMIX = 1;
  return deck;
}

// Data set `set`: the truth with its own PARTK, sampled at every other step
// with 2 % noise of each tracer's peak.
struct DataSet {
  double partk = 0;
  MeasuredData data;
};

DataSet data_set(std::size_t set, ForwardModel& model) {
  RandomStream random(kRunSeed, DrawStream::kTest, set);
  DataSet d;
  // A PARTK below 0 would have no meaning; N(4, 0.3) never comes near.
  d.partk = random.normal(kPartkMean, kPartkSd);
  DeckValues truth = small_deck();
  truth.data_set.PARTK = static_cast<float>(d.partk);
  SamplingPlan plan;
  plan.stride = 2;
  plan.seed = draw_seed(kRunSeed, DrawStream::kTest, 1000 + set);
  d.data = sample_response(model.run(truth), plan);
  return d;
}

// The fit of a data set from a start off the truth, its deck's PARTK the
// laboratory's 4; the linearised intervals at 90 %.
struct Fitted {
  ParameterSet parameters;
  Weights weights;
  FitResult fit;
};

Fitted fit_data(const DataSet& d, ForwardModel& model) {
  DeckValues base = small_deck();
  base.layers[0].SOR = 0.2f;
  base.layers[0].RATEK = 0.08f;
  Fitted f{ParameterSet({"SOR", "RATEK"}, base), weights_for(WeightSpec{}, d.data), {}};
  FitSettings settings;
  settings.level = 0.90;
  f.fit = fit_in_stages(f.parameters, Misfit(d.data, f.weights), model, settings, FitReporter{});
  return f;
}

std::vector<UncertainValue> partk_uncertain(const ParameterSet& parameters) {
  return resolve_uncertain_values(parse_uncertain_inputs("PARTK=4:0.3"), parameters.base(),
                                  parameters);
}

bool covers(double low, double high) { return low <= kTrueSor && kTrueSor <= high; }

double share(const std::atomic<int>& count) {
  return static_cast<double>(count.load()) / static_cast<double>(kDataSets);
}

// Calls body(set, data, fit, model) for every data set whose fit converged
// with a linearised interval, the sets side by side on the pool; expects
// every one of them to.
void over_data_sets(
    const std::function<void(std::size_t, const DataSet&, const Fitted&, ForwardModel&)>& body) {
  ThreadPool pool(run_threads(std::nullopt, std::nullopt));
  std::atomic<int> fitted{0};
  pool.parallel_for(kDataSets, [&](std::size_t set) {
    ForwardModel model;
    const DataSet d = data_set(set, model);
    const Fitted f = fit_data(d, model);
    if (!f.fit.converged || !f.fit.values[0].standard_error) return;
    ++fitted;
    body(set, d, f, model);
  });
  EXPECT_EQ(fitted.load(), static_cast<int>(kDataSets));
}

TEST(UncertaintyCoverage, MonteCarloOverNoiseAndPartkCoversTheTrueSor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "200 fits and 200 Monte Carlo loops of 200 draws: run in the release tree";
#endif
  std::atomic<int> monte_carlo{0}, linearised{0};
  over_data_sets([&](std::size_t set, const DataSet& d, const Fitted& f, ForwardModel& model) {
    if (covers(f.fit.values[0].low, f.fit.values[0].high)) ++linearised;
    const Misfit misfit(d.data, f.weights);
    FitProblem problem(f.parameters, misfit, model);
    std::vector<double> residuals(misfit.size());
    ASSERT_TRUE(problem.residuals(f.fit.x.data(), residuals.data()));
    const BootstrapData bootstrap(misfit, residuals, NoiseModel::kResiduals, 2);
    EnsembleSetup setup;
    setup.parameters = &f.parameters;
    setup.misfit = &misfit;
    setup.best = f.fit.x;
    setup.bootstrap = &bootstrap;
    setup.inputs = partk_uncertain(f.parameters);
    setup.seed = draw_seed(kRunSeed, DrawStream::kTest, 2000 + set);
    const EnsembleRun draws = run_draws(setup, {"all", true, {true}}, 200);
    ASSERT_FALSE(draws.summaries.empty());
    const Summary& sor = draws.summaries[0];
    if (covers(sor.percentiles[kP5], sor.percentiles[kP95])) ++monte_carlo;
  });
  RecordProperty("monte_carlo_coverage", std::to_string(share(monte_carlo)));
  RecordProperty("linearised_coverage", std::to_string(share(linearised)));
  std::printf(
      "coverage of the true SOR by 90 %% intervals over %zu data sets: Monte Carlo "
      "(data noise and PARTK) %.2f, linearised %.2f\n",
      kDataSets, share(monte_carlo), share(linearised));
  EXPECT_GE(share(monte_carlo), 0.82);
  EXPECT_LE(share(monte_carlo), 0.97);
  // PARTK's error alone moves SOR by some 0.014, several standard errors of
  // the fit: the linearised interval misses most of the time.
  EXPECT_LT(share(linearised), 0.6);
}

TEST(UncertaintyCoverage, PosteriorOverTheFreeValuesAndPartkCoversTheTrueSor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "200 fits and 200 posteriors: run in the release tree";
#endif
  std::atomic<int> posterior{0};
  over_data_sets([&](std::size_t set, const DataSet& d, const Fitted& f, ForwardModel&) {
    PosteriorSettings settings;
    settings.walkers = 16;
    settings.steps = 400;
    settings.seed = draw_seed(kRunSeed, DrawStream::kTest, 3000 + set);
    const PosteriorResult p = sample_posterior(f.parameters, Misfit(d.data, f.weights), f.fit,
                                               partk_uncertain(f.parameters), settings);
    const Summary& sor = p.summaries[0];
    if (covers(sor.percentiles[kP5], sor.percentiles[kP95])) ++posterior;
  });
  RecordProperty("posterior_coverage", std::to_string(share(posterior)));
  std::printf(
      "coverage of the true SOR by the posterior's 90 %% intervals over %zu data sets: "
      "%.2f\n",
      kDataSets, share(posterior));
  EXPECT_GE(share(posterior), 0.82);
  EXPECT_LE(share(posterior), 0.97);
}

}  // namespace
}  // namespace swctt
