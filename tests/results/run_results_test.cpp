// The collector hands each finished data set on and keeps none of them.
#include "results/run_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/scripted_decks.h"
#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "state/error.h"

namespace swctt {
namespace {

struct Streamed {
  std::vector<DataSetResult> handed;
  std::size_t kept_at_each = 0;  // data sets the collector held when it handed one on
  std::size_t kept_after = 0;
  std::string failure;
};

Streamed stream(const std::string& deck_text) {
  Streamed s;
  std::istringstream in(deck_text);
  DeckReader deck(in, "deck.dat");
  NullReportOutput output;
  Report report(output);
  auto state = std::make_unique<RunState>();
  ResultsCollector collector;
  collector.stream_to([&](const DataSetResult& d) {
    s.handed.push_back(d);
    s.kept_at_each = std::max(s.kept_at_each, collector.data_sets().size());
  });
  try {
    run_deck(*state, deck, report, collector);
  } catch (const Error& error) {
    s.failure = error.what();
  }
  s.kept_after = collector.data_sets().size();
  return s;
}

TEST(ResultsCollector, HandsEachFinishedDataSetOnInDeckOrderAndForgetsIt) {
  const Streamed s = stream(test::kThreeDataSets);
  EXPECT_EQ(s.failure, "");
  ASSERT_EQ(s.handed.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.handed[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(s.handed[i].response.size(), static_cast<std::size_t>(test::kThreeDataSetsSteps[i]));
  }
  EXPECT_TRUE(s.handed[0].complete);
  EXPECT_TRUE(s.handed[1].refused);
  EXPECT_EQ(s.kept_at_each, 0u);
  EXPECT_EQ(s.kept_after, 0u);
}

TEST(ResultsCollector, ADataSetThatAFailureCutShortIsNotHandedOn) {
  // The second data set's records 1 to 4, then half of its layer record.
  const Streamed s = stream(std::string(test::kMoreThenEnd) +
                            "0.25  500.  500.  0.01\n0.5  1.0  5.0  3.0\n4.0  100.0\n10  0\n"
                            "1  10.0\n");
  EXPECT_NE(s.failure, "");
  ASSERT_EQ(s.handed.size(), 1u);
  EXPECT_TRUE(s.handed[0].complete);
  EXPECT_EQ(s.kept_after, 1u);  // the one under way when the deck ended
}

}  // namespace
}  // namespace swctt
