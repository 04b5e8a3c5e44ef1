#include "fit/solving/scan.h"

#include <gtest/gtest.h>

#include "fit/command/spec_text.h"
#include "fit/model/cover_tracer.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

TEST(ScanGrid, FromLowToHighByStep) {
  const ScanGrid grid = scan_grid(scan_of("sor=0.1:0.4:0.05"), 1);
  EXPECT_EQ(grid.parameter.name, "SOR");
  // 0.1 + 6 x 0.05 comes out a hair below 0.4 in binary; it still counts.
  ASSERT_EQ(grid.values.size(), 7u);
  EXPECT_EQ(grid.values.front(), 0.1f);
  EXPECT_EQ(grid.values.back(), 0.4f);
  EXPECT_EQ(scan_grid(scan_of("RATEK2=0.5:0.5:1"), 2).values, std::vector<double>{0.5});
  for (const std::string bad :
       {"SOR", "SOR=0.1:0.4", "SOR=0.4:0.1:0.1", "SOR=0.1:0.4:0", "SOR=0:0.5:1e-4", "SOR=a:1:1",
        "PARTK=0:1:1", "SOR2=0:1:1",
        // Values the model cannot mean: SOR reaching 1, XLMIX 0,
        // a negative rate.
        "SOR=0.9:1.1:0.05", "SOR=0.5:1:0.1", "XLMIX=0:1:0.5", "RATEK=-0.1:0.1:0.1"}) {
    SCOPED_TRACE(bad);
    try {
      scan_grid(scan_of(bad), 1);
      FAIL();
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2);
    }
  }
}

class ScanRun : public ::testing::Test {
 protected:
  void SetUp() override {
    truth_ = validation_deck(150);
    ForwardModel model;
    data_ = sample_response(model.run(truth_), SamplingPlan{});
  }
  DeckValues truth_;
  MeasuredData data_;
};

TEST_F(ScanRun, TheSameWhateverTheNumberOfThreads) {
  const ScanGrid grid = scan_grid(scan_of("SOR=0.05:0.45:0.025"), 1);
  const Misfit misfit(data_, weights_for(WeightSpec{}, data_));
  ThreadPool single(1);
  const std::vector<ScanPoint> one = run_scan(grid, truth_, truth_, misfit, single);
  ASSERT_EQ(one.size(), 17u);
  for (const unsigned threads : {2u, 5u, 64u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    const std::vector<ScanPoint> many = run_scan(grid, truth_, truth_, misfit, pool);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(many[i].value, one[i].value);
      EXPECT_EQ(many[i].ok, one[i].ok);
      EXPECT_EQ(many[i].sum_of_squares, one[i].sum_of_squares);  // bit for bit
      EXPECT_EQ(many[i].b_curve, one[i].b_curve);
    }
  }
  // The misfit is least at the grid value the data were made with.
  std::size_t best = 0;
  for (std::size_t i = 0; i < one.size(); ++i) {
    if (one[i].sum_of_squares < one[best].sum_of_squares) best = i;
  }
  EXPECT_EQ(one[best].value, 0.25f);
}

TEST_F(ScanRun, AFailedRunIsMarkedAndTheOthersGoOn) {
  // Two alike layers sharing the flow: a first layer that takes all of it
  // leaves nothing for the second, and that run fails.
  DeckValues two = truth_;
  two.layers.push_back(two.layers[0]);
  for (LayerInputs& layer : two.layers) {
    layer.FFLOW = 0.5f;
    layer.FPROD = 0.5f;
  }
  two.layers[0].LAST = 0;
  two.layers[1].LAYER = 2;
  two.layers[1].LAST = 1;
  const ScanGrid grid = scan_grid(scan_of("FLOW1=0.5:1:0.25"), 2);
  const Misfit misfit(data_, weights_for(WeightSpec{}, data_));
  ThreadPool pool(2);
  const std::vector<ScanPoint> points = run_scan(grid, two, two, misfit, pool);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(points[0].ok);
  EXPECT_TRUE(points[1].ok);
  EXPECT_FALSE(points[2].ok);
  EXPECT_NE(points[2].failure.find("nothing for the last layer"), std::string::npos)
      << points[2].failure;
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST_F(ScanRun, TheCoverTracerAndTheMisfitsOwnValuesCountInEveryPoint) {
  // Data of A, B and the cover tracer made at SOR 0.25 with 85 % recovery
  // and a background of B; the scan's misfit at each grid value is the
  // misfit of that deck's two runs with the same adjustment.
  ForwardModel model;
  const DataSetResult run = model.run(truth_);
  const DataSetResult cover = model.run(cover_deck(truth_, CoverTracer{}));
  SamplingPlan plan;
  plan.with_c = true;
  plan.adjustment.dilution = 0.85;
  plan.adjustment.background[1] = 1;
  const MeasuredData data = sample_response(ModelResponse{&run, &cover}, plan);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  const ScanGrid grid = scan_grid(scan_of("SOR=0.2:0.3:0.05"), 1);
  ThreadPool pool(3);
  const std::vector<ScanPoint> points =
      run_scan(grid, truth_, truth_, misfit, pool, nullptr, plan.adjustment);
  ASSERT_EQ(points.size(), 3u);
  for (const ScanPoint& p : points) {
    SCOPED_TRACE(p.value);
    ASSERT_TRUE(p.ok) << p.failure;
    DeckValues deck = truth_;
    deck.layers[0].SOR = static_cast<float>(p.value);
    const DataSetResult at = model.run(deck);
    const DataSetResult cover_at = model.run(cover_deck(deck, CoverTracer{}));
    EXPECT_EQ(p.sum_of_squares,
              misfit.sum_of_squares(ModelResponse{&at, &cover_at}, plan.adjustment));
  }
  // The truth is the grid's best.
  EXPECT_LT(points[1].sum_of_squares, points[0].sum_of_squares);
  EXPECT_LT(points[1].sum_of_squares, points[2].sum_of_squares);
  // A value of the misfit alone is not scanned.
  EXPECT_THROW(scan_grid(scan_of("BG_B=0:1:0.5"), 1), Error);
}

}  // namespace
}  // namespace swctt
