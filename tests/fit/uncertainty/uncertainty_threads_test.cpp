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
        assess_uncertainty(request, parameters, *misfit, best, 50, {&pool, nullptr, nullptr});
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
      assess_uncertainty(request, parameters, *misfit, best, 50, {&pool, &stop, nullptr});
      ADD_FAILURE() << "not stopped";
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 130);
    }
  }
}

}  // namespace
}  // namespace swctt
