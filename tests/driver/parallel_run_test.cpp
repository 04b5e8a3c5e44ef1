// Layers simulated side by side: the report, the failure and every result
// are those of a run on one thread, for decks that end normally, decks that
// fail part way (in a layer, in the analysis, in reading) and decks with a
// refused data set in the middle; and a stop asked for ends the run at the
// next piece of the deck.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_tables.h"
#include "cli/results_json.h"
#include "driver/driver.h"
#include "input/deck_reader.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "results/run_results.h"
#include "state/error.h"
#include "state/run_state.h"
#include "support/run_program.h"

namespace swctt {
namespace {

/// What a deck run showed, in the form compared.
struct Shown {
  std::string report;
  std::string failure;
  int status = 0;
  std::string json;
  std::string csv;
};

Shown run_on(const std::string& deck_text, unsigned threads, RunObserver* extra = nullptr,
             const StopSignal* stop = nullptr) {
  Shown shown;
  std::istringstream in(deck_text);
  DeckReader deck(in, "deck.dat");
  StringReportOutput output;
  Report report(output);
  auto state = std::make_unique<RunState>();
  ResultsCollector collector;
  ThreadPool pool(threads);
  RunOptions options;
  options.pool = &pool;
  options.stop = stop;
  // Both observers see every hook, in deck order.
  struct Both final : RunObserver {
    RunObserver& a;
    RunObserver* b;
    Both(RunObserver& first, RunObserver* second) : a(first), b(second) {}
    void on_data_set_start(const RunState& s) override {
      a.on_data_set_start(s);
      if (b) b->on_data_set_start(s);
    }
    void on_layer_read(const RunState& s) override {
      a.on_layer_read(s);
      if (b) b->on_layer_read(s);
    }
    void on_layer_end(const RunState& s, const LayerResult& l) override {
      a.on_layer_end(s, l);
      if (b) b->on_layer_end(s, l);
    }
    void on_response_summed(const RunState& s) override {
      a.on_response_summed(s);
      if (b) b->on_response_summed(s);
    }
    void on_cumulative_end(const RunState& s) override {
      a.on_cumulative_end(s);
      if (b) b->on_cumulative_end(s);
    }
    void on_data_set_end(const RunState& s, bool continued) override {
      a.on_data_set_end(s, continued);
      if (b) b->on_data_set_end(s, continued);
    }
    void on_data_set_refused(const RunState& s) override {
      a.on_data_set_refused(s);
      if (b) b->on_data_set_refused(s);
    }
  } both(collector, extra);
  try {
    run_deck(*state, deck, report, both, options);
  } catch (const Error& error) {
    shown.failure = error.what();
    shown.status = error.status();
  }
  shown.report = output.text();
  shown.json = results_json("deck.dat", collector.data_sets()).dump();
  std::ostringstream csv;
  write_response_csv(csv, collector.data_sets());
  write_layers_csv(csv, collector.data_sets());
  shown.csv = csv.str();
  return shown;
}

void expect_same_on_any_threads(const std::string& deck_text) {
  const Shown one = run_on(deck_text, 1);
  for (const unsigned threads : {2u, 3u, 8u, 32u}) {
    SCOPED_TRACE(threads);
    const Shown many = run_on(deck_text, threads);
    EXPECT_EQ(many.report, one.report);
    EXPECT_EQ(many.failure, one.failure);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.json, one.json);
    EXPECT_EQ(many.csv, one.csv);
  }
}

// A small fast data set: injection 100 steps, soak TSOAK / 0.01, production
// 300 steps; `layers` its layer records, MORE as given.
std::string data_set(int more, const std::string& layers, const std::string& tsoak = "5.0",
                     const std::string& tprod = "3.0") {
  return "0.25 500. 500. 0.01\n"
         "0.5 1.0 " +
         tsoak + " " + tprod +
         "\n"
         "4.0 100.0\n"
         "10 " +
         std::to_string(more) + "\n" + layers;
}

std::string layer(int number, const std::string& values, int last) {
  return std::to_string(number) + " " + values + "\n0.5 0.5 " + std::to_string(last) + "\n";
}

// Many data sets of one to four layers of different size: more layers than
// any pool reads ahead, so that layers of later data sets run while earlier
// ones are written.
std::string many_data_sets(int count) {
  std::string deck;
  for (int d = 1; d <= count; ++d) {
    const int layers = 1 + d % 4;
    std::string records;
    for (int l = 1; l <= layers; ++l) {
      const std::string h = std::to_string(5 + 3 * l + d % 5);
      const std::string xlmix = (l + d) % 2 == 0 ? "0.5" : "0.3";
      std::string values = h;
      values.append(" 0.25 ").append(xlmix).append(" 0.2 0.1");
      records += layer(l, values, l == layers ? 1 : 0);
    }
    deck += data_set(d < count ? 1 : 0, records, std::to_string(2 + d % 7) + ".0");
  }
  return deck;
}

TEST(ParallelRun, KeptDecksAreTheSame) {
  for (const char* deck : {"examples/two_layers.dat", "tests/e2e/decks/two_data_sets.dat"}) {
    SCOPED_TRACE(deck);
    const std::string text = test::read_file(test::source_file(deck));
    ASSERT_FALSE(text.empty());
    expect_same_on_any_threads(text);
  }
}

TEST(ParallelRun, ManyDataSetsAreTheSame) {
  const std::string deck = many_data_sets(40);
  expect_same_on_any_threads(deck);
  EXPECT_EQ(run_on(deck, 4).failure, "");
}

TEST(ParallelRun, FailuresPartWayLeaveTheSameReport) {
  const std::string good = layer(1, "10 0.25 0.5 0.2 0.1", 0) + layer(2, "8 0.25 0.3 0.2 0.1", 1);
  struct Case {
    int line;
    std::string deck;
    std::string failure;  // the start of the message
  };
  const std::vector<Case> cases = {
      // The second layer of data set 2 cannot start; the data sets after it
      // have been read and run ahead, and must leave no trace.
      {__LINE__,
       data_set(1, good) +
           data_set(1, layer(1, "10 0.25 0.5 0.2 0.1", 0) + layer(2, "8 0.25 0 0.2 0.1", 1)) +
           data_set(1, good) + data_set(0, good),
       "data set 2, layer 2: the mixing length XLMIX is 0"},
      // The tracer reaches the model's edge during the first layer's
      // injection: that layer's lines up to the failure stay.
      {__LINE__,
       data_set(1, good) + data_set(1, layer(1, "1 0.05 0.02 0.2 0.1", 1)) + data_set(0, good),
       "data set 2, layer 1: the tracer has reached the outer edge"},
      // No B is produced (RATEK = 0): the analysis of data set 2 stops.
      {__LINE__,
       data_set(1, good) + data_set(1, layer(1, "10 0.25 0.5 0.2 0", 1)) + data_set(0, good),
       "data set 2: no tracer B was produced"},
      // The deck ends inside data set 3.
      {__LINE__, data_set(1, good) + data_set(1, good) + "0.25 500. 500. 0.01\n0.5 1.0",
       "deck 'deck.dat' line "},
      // A layer whose production step count overflows a count.
      {__LINE__, data_set(1, good) + data_set(0, layer(1, "10 0.25 0.5 0.2 0.1", 1), "1e12"),
       "data set 2, layer 1: the soak phase needs more steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Shown one = run_on(c.deck, 1);
    EXPECT_TRUE(one.failure.starts_with(c.failure)) << one.failure;
    EXPECT_EQ(one.status, 1);
    expect_same_on_any_threads(c.deck);
  }
}

TEST(ParallelRun, ARefusedDataSetInTheMiddleIsTheSame) {
  const std::string good = layer(1, "10 0.25 0.5 0.2 0.1", 0) + layer(2, "8 0.25 0.3 0.2 0.1", 1);
  // TPROD / DT = 2000: refused, and with one layer nothing shifts.
  const std::string refused_one = data_set(1, layer(1, "10 0.25 0.5 0.2 0.1", 1), "5.0", "20.0");
  const std::string deck = data_set(1, good) + refused_one + data_set(1, good) + data_set(0, good);
  const Shown one = run_on(deck, 1);
  EXPECT_EQ(one.failure, "");
  EXPECT_NE(one.report.find("NOT ENOUGH STORAGE FOR OUTPUT"), std::string::npos);
  expect_same_on_any_threads(deck);

  // With two layers its second layer's records are read as the next data
  // set's first records (the storage check leaves them unread as layers).
  const std::string refused_two = data_set(
      1, layer(1, "0.25 500. 500. 0.01", 0) + layer(2, "8 0.25 0.3 0.2 0.1", 1), "5.0", "20.0");
  expect_same_on_any_threads(data_set(1, good) + refused_two + data_set(0, good));
}

// Asks for a stop when a given layer has been written.
class StopAfterLayer final : public RunObserver {
 public:
  StopAfterLayer(StopSignal& stop, int layers) : stop_(stop), layers_(layers) {}
  void on_layer_end(const RunState&, const LayerResult&) override {
    if (--layers_ == 0) stop_.store(2);
  }

 private:
  StopSignal& stop_;
  int layers_;
};

TEST(ParallelRun, AStopEndsTheRunAfterThePieceBeingWritten) {
  const std::string deck = many_data_sets(12);
  const Shown whole = run_on(deck, 1);
  ASSERT_EQ(whole.failure, "");
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    StopSignal stop{0};
    StopAfterLayer stopper(stop, 7);  // data set 3 has 4 layers: its third
    const Shown stopped = run_on(deck, threads, &stopper, &stop);
    EXPECT_EQ(stopped.status, 130);
    EXPECT_EQ(stopped.failure, "stopped by SIGINT");
    // Whole lines, a beginning of the full report, ending with the layer's
    // last record.
    ASSERT_LT(stopped.report.size(), whole.report.size());
    EXPECT_EQ(whole.report.substr(0, stopped.report.size()), stopped.report);
    EXPECT_TRUE(stopped.report.ends_with("END BECAUSE OF TIME\r\n") ||
                stopped.report.ends_with("END BECAUSE TRACER ALL OUT\r\n"))
        << stopped.report.substr(stopped.report.size() - 200);
  }
  // A stop asked for before the run writes nothing at all.
  StopSignal early{15};
  const Shown none = run_on(deck, 3, nullptr, &early);
  EXPECT_EQ(none.status, 143);
  EXPECT_EQ(none.report, "");
}

}  // namespace
}  // namespace swctt
