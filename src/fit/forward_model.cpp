/*
 * Runs the model on a single data set, given as deck values or as deck text, and hands back the
 * collected result. Both ways renew the run state and clear the collector first, so the returned
 * reference holds only until the next run. read_base_deck() takes the text way to turn a deck file
 * into values.
 */
#include "fit/forward_model.h"

#include <fstream>
#include <sstream>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "state/error.h"

namespace swctt {

ForwardModel::ForwardModel() : state_(std::make_unique<RunState>()) {}

namespace {

Error refused(const std::string& name) {
  return Error("deck '" + name + "': the first data set is refused: TPROD / DT exceeds 1000");
}

}  // namespace

const DataSetResult& ForwardModel::run(const DeckValues& deck) {
  // Counted before the run, so runs that throw are included.
  ++runs_;
  Report report(discard_);
  *state_ = RunState{};
  collector_.clear();
  run_data_set(*state_, deck, report, collector_);
  const DataSetResult& result = collector_.data_sets().front();
  // Thrown as an Error, which lets FitProblem::run() treat the values as a failed point.
  if (result.refused) throw refused("fitted values");
  return result;
}

const DataSetResult& ForwardModel::run_text(const std::string& text, const std::string& name) {
  ++runs_;
  std::istringstream in(text);
  DeckReader reader(in, name);
  Report report(discard_);
  *state_ = RunState{};
  collector_.clear();
  run_first_data_set(*state_, reader, report, collector_);
  const DataSetResult& result = collector_.data_sets().front();
  if (result.refused) throw refused(name);
  return result;
}

DeckValues read_base_deck(const std::string& path, ForwardModel& model) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("deck '" + path + "': cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Error("deck '" + path + "': cannot be read");
  return deck_values_of(model.run_text(text.str(), path));
}

}  // namespace swctt
