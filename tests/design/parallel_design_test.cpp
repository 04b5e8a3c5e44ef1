// A design search and its simulated tests on many threads give what they
// give on one: each design and each test owns its model and its draws.
#include <gtest/gtest.h>

#include "design/design.h"
#include "design/design_files.h"
#include "parallel/thread_pool.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

std::string outcome_json(unsigned threads) {
  DesignOptions options;
  options.deck = "validation deck";
  options.sor = 0.3;
  options.uncertain = "PARTK=4:0.3";
  options.vary = {"TSOAK=2:6:2", "SAMPLES=30:60:30"};
  options.check = 12;
  options.seed = 99;
  ThreadPool pool(threads);
  const DesignOutcome outcome = run_design(design_request(validation_deck(150), options), pool);
  return design_json(outcome).dump();
}

TEST(ParallelDesign, TheSameOutcomeOnOneThreadAndOnMany) {
  const std::string one = outcome_json(1);
  EXPECT_NE(one.find("\"draws\":12"), std::string::npos);
  EXPECT_EQ(outcome_json(4), one);
  EXPECT_EQ(outcome_json(7), one);
}

}  // namespace
}  // namespace swctt
