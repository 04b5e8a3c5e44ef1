// The uncertainty of a fit is the same, to the last digit, on one thread and
// on several: every draw and walker has its own stream and its own model, and
// the profile's sides search on their own. Small: also run under
// ThreadSanitizer.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "fit/model/forward_model.h"
#include "fit/outputs/uncertainty_files.h"
#include "fit/outputs/uncertainty_report.h"
#include "fit/solving/staged_fit.h"
#include "fit/uncertainty/uncertainty.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// A small deck fitted to data made from it.
class UncertaintyThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    truth.layers[0].XLMIX = 1;
    ForwardModel model;
    data = sample_response(model.run(truth), SamplingPlan{});
    weights = weights_for(WeightSpec{}, data);
    misfit.emplace(data, weights);
    best = fit_in_stages(parameters, *misfit, model, FitSettings{}, FitReporter{});
    ASSERT_TRUE(best.converged);
  }

  DeckValues truth = validation_deck(30);
  MeasuredData data;
  Weights weights;
  ParameterSet parameters{{"SOR", "RATEK"}, truth};
  std::optional<Misfit> misfit;
  FitResult best;
};

// The work on `pool`, stopped by `stop`.
UncertaintyContext on(ThreadPool& pool, const StopSignal* stop = nullptr) {
  UncertaintyContext context;
  context.pool = &pool;
  context.stop = stop;
  return context;
}

// Every kind of uncertainty, small.
UncertaintySpec every_kind() {
  UncertaintySpec spec;
  spec.profile = true;
  spec.uncertain = parse_uncertain_inputs("PARTK=4:0.3");
  spec.bootstrap = true;
  spec.bootstrap_count = 12;
  spec.posterior = true;
  spec.walkers = 8;
  spec.steps = 100;
  return spec;
}

TEST_F(UncertaintyThreads, SameResultOnOneThreadAndOnSeveral) {
  const UncertaintyRequest request = uncertainty_request(every_kind(), 5, truth, parameters);

  std::vector<nlohmann::json> jsons;
  std::vector<std::vector<std::string>> files;
  for (const unsigned threads : {1u, 4u}) {
    ThreadPool pool(threads);
    const UncertaintyResult result =
        assess_uncertainty(request, parameters, *misfit, best, 50, on(pool));
    nlohmann::json json;
    add_uncertainty_json(json, result, "p");
    jsons.push_back(json);
    files.push_back(uncertainty_file_contents(result));
  }
  EXPECT_EQ(jsons[0].dump(), jsons[1].dump());
  EXPECT_EQ(files[0], files[1]);
  // Something was found: the profiles, three loops and the chain.
  const nlohmann::json& u = jsons[0]["uncertainty"];
  EXPECT_EQ(u["profile"].size(), 2u);
  EXPECT_EQ(u["monte_carlo"]["alone"].size(), 2u);
  EXPECT_EQ(u["posterior"]["walkers"], 8);
  ASSERT_EQ(files[0].size(), 3u);  // ensemble, chain, chart
}

// The Monte Carlo loops run in blocks of draws (as processes of a cluster
// would, each on a pool of its own) and joined: the same result and files,
// to the byte, as the loops run whole.
TEST_F(UncertaintyThreads, DrawsRunInBlocksAndJoinedAreTheWholeLoops) {
  UncertaintySpec spec = every_kind();
  spec.posterior = false;
  const UncertaintyRequest request = uncertainty_request(spec, 5, truth, parameters);
  ThreadPool pool(2);
  const UncertaintyResult whole =
      assess_uncertainty(request, parameters, *misfit, best, 50, on(pool));

  std::vector<std::vector<EnsembleDraw>> loops;
  for (const DrawRange block : {DrawRange{0, 5}, DrawRange{5, 5}, DrawRange{5, 12}}) {
    ThreadPool own(block.first == 0 ? 1 : 3);
    UncertaintyContext context = on(own);
    context.block = block;
    const UncertaintyResult part =
        assess_uncertainty(request, parameters, *misfit, best, 50, context);
    EXPECT_TRUE(part.profiles.empty() && !part.ensemble);  // a block is its draws alone
    ASSERT_EQ(part.block.size(), 3u);  // every source, the noise alone, PARTK alone
    loops.resize(3);
    for (std::size_t l = 0; l < 3; ++l) {
      ASSERT_EQ(part.block[l].size(), block.last - block.first);
      loops[l].insert(loops[l].end(), part.block[l].begin(), part.block[l].end());
    }
  }
  UncertaintyContext joining = on(pool);
  joining.given = &loops;
  const UncertaintyResult joined =
      assess_uncertainty(request, parameters, *misfit, best, 50, joining);
  nlohmann::json whole_json, joined_json;
  add_uncertainty_json(whole_json, whole, "p");
  add_uncertainty_json(joined_json, joined, "p");
  EXPECT_EQ(joined_json.dump(), whole_json.dump());
  EXPECT_EQ(uncertainty_file_contents(joined), uncertainty_file_contents(whole));
  ASSERT_TRUE(whole.ensemble);
  EXPECT_EQ(whole.ensemble->all.draws.size(), 12u);

  // The join takes the draws it is given, not draws of its own.
  loops[0][3].x[0] += 0.05;
  nlohmann::json altered_json;
  add_uncertainty_json(altered_json,
                       assess_uncertainty(request, parameters, *misfit, best, 50, joining), "p");
  EXPECT_NE(altered_json.dump(), whole_json.dump());

  // Blocks that are not those of this fit's loops are refused.
  loops[1].pop_back();
  EXPECT_THROW(assess_uncertainty(request, parameters, *misfit, best, 50, joining), Error);
  loops.pop_back();
  EXPECT_THROW(assess_uncertainty(request, parameters, *misfit, best, 50, joining), Error);
  UncertaintyContext beyond = on(pool);
  beyond.block = DrawRange{10, 13};
  EXPECT_THROW(assess_uncertainty(request, parameters, *misfit, best, 50, beyond), Error);
}

TEST_F(UncertaintyThreads, AStopEndsTheWorkWithTheSignalsStatus) {
  for (const bool posterior : {false, true}) {
    SCOPED_TRACE(posterior);
    UncertaintySpec spec;
    if (posterior) {
      spec.posterior = true;
    } else {
      spec.bootstrap = true;
      spec.bootstrap_count = 50;
    }
    UncertaintyRequest request = uncertainty_request(spec, 1, truth, parameters);
    request.profiled.clear();
    const StopSignal stop{2};  // SIGINT
    ThreadPool pool(3);
    try {
      assess_uncertainty(request, parameters, *misfit, best, 50, on(pool, &stop));
      ADD_FAILURE() << "not stopped";
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 130);
    }
  }
}

}  // namespace
}  // namespace swctt
