// The difference runs of the fit's derivatives on many threads: the fit is
// the same, bit for bit, as on one.
#include <gtest/gtest.h>

#include <vector>

#include "fit/model/forward_model.h"
#include "fit/solving/multi_start.h"
#include "fit/solving/staged_fit.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

FitResult fit_on(unsigned threads, const DeckValues& truth, const DeckValues& start,
                 const char* free) {
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const ParameterSet parameters(list_items(free), start);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  ThreadPool pool(threads);
  FitSettings settings;
  settings.pool = &pool;
  return fit_in_stages(parameters, misfit, model, settings, FitReporter{});
}

TEST(ParallelFit, TheSameOnAnyNumberOfThreads) {
  // Two layers with per-layer SOR: a staged fit, three free values in its
  // second stage, so every derivative runs six models side by side.
  DeckValues truth = validation_deck(200);
  truth.layers[0].FFLOW = truth.layers[0].FPROD = 0.6f;
  truth.layers[0].LAST = 0;
  truth.layers.push_back(LayerInputs{2, 4, 0.2f, 0.3f, 0.3f, 0.1f, 0.4f, 0.4f, 1});
  DeckValues start = truth;
  for (LayerInputs& layer : start.layers) layer.SOR = 0.1f;
  const FitResult one = fit_on(1, truth, start, "SOR1,SOR2,RATEK");
  ASSERT_TRUE(one.converged) << one.termination;
  for (const unsigned threads : {2u, 6u}) {
    SCOPED_TRACE(threads);
    const FitResult many = fit_on(threads, truth, start, "SOR1,SOR2,RATEK");
    EXPECT_EQ(many.x, one.x);
    EXPECT_EQ(many.cost, one.cost);
    EXPECT_EQ(many.iterations, one.iterations);
    EXPECT_EQ(many.forward_runs, one.forward_runs);
    ASSERT_EQ(many.values.size(), one.values.size());
    for (std::size_t j = 0; j < one.values.size(); ++j) {
      EXPECT_EQ(many.values[j].standard_error, one.values[j].standard_error);
    }
  }
}

TEST(ParallelFit, SeveralStartsTheSameOnAnyNumberOfThreads) {
  // Five starts side by side, each with its own difference runs on the same
  // pool: every start's fit, the best and the alternatives alike.
  const DeckValues truth = validation_deck(100);
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  DeckValues start = truth;
  start.layers[0].SOR = 0.1f;
  start.layers[0].RATEK = 0.05f;
  ParameterSet parameters({"SOR", "RATEK", "BG_B"}, start);
  parameters.bound_backgrounds(data);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  auto fit_on = [&](unsigned threads) {
    ThreadPool pool(threads);
    FitSettings settings;
    settings.pool = &pool;
    return fit_from_starts(parameters, misfit, settings, 5, 7, FitReporter{});
  };
  const MultiStartResult one = fit_on(1);
  ASSERT_EQ(one.starts.size(), 5u);
  for (const unsigned threads : {3u, 8u}) {
    SCOPED_TRACE(threads);
    const MultiStartResult many = fit_on(threads);
    EXPECT_EQ(many.best, one.best);
    EXPECT_EQ(many.alternatives, one.alternatives);
    EXPECT_EQ(many.forward_runs, one.forward_runs);
    for (std::size_t i = 0; i < one.starts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(many.starts[i].start, one.starts[i].start);
      ASSERT_EQ(many.starts[i].fit.has_value(), one.starts[i].fit.has_value());
      if (!one.starts[i].fit) continue;
      EXPECT_EQ(many.starts[i].fit->x, one.starts[i].fit->x);
      EXPECT_EQ(many.starts[i].fit->cost, one.starts[i].fit->cost);
      EXPECT_EQ(many.starts[i].fit->covariance, one.starts[i].fit->covariance);
    }
  }
}

}  // namespace
}  // namespace swctt
