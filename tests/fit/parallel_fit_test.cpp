// The difference runs of the fit's derivatives on many threads: the fit is
// the same, bit for bit, as on one.
#include <gtest/gtest.h>

#include <vector>

#include "fit/forward_model.h"
#include "fit/staged_fit.h"
#include "fit/synthetic_data.h"
#include "parallel/thread_pool.h"

namespace swctt {
namespace {

FitResult fit_on(unsigned threads, const DeckValues& truth, const DeckValues& start,
                 const char* free) {
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const ParameterSet parameters(free, start);
  const Misfit misfit(data, parse_weights("peak", data));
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

}  // namespace
}  // namespace swctt
