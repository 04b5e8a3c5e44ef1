/*
 * Runs one data set at a time, either through the field model or through the deck model, and hands
 * back a reference into storage the model owns. That storage is reused, so the next run on the
 * same model replaces the result. A deck model run collects into the collector, while a field run
 * is converted into a field result that can also be read again for its cover tracer.
 */
#include "fit/model/forward_model.h"

#include <fstream>
#include <sstream>

#include "driver/driver.h"
#include "field/field_test.h"
#include "fit/model/field_response.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "state/error.h"

namespace swctt {

ForwardModel::ForwardModel() : state_(std::make_unique<RunState>()) {}

namespace {

Error refused(const std::string& name) {
  return Error("deck '" + name + "': the first data set is refused: TPROD / DT exceeds 1000");
}

// Runs `run` into `collector`; a failure after a response without B (no
// reaction: a cover tracer's run) leaves a finished run, whose response of A
// is what the fit reads.
template <class Run>
const DataSetResult& finished_run(const ResultsCollector& collector, const Run& run) {
  // The error is dropped only when a first data set was already collected and its response has no
  // B; a failure before that, or with B present, is thrown on.
  try {
    run();
  } catch (const Error&) {
    const std::vector<DataSetResult>& sets = collector.data_sets();
    if (sets.empty() || !response_without_b(sets.front())) throw;
  }
  return collector.data_sets().front();
}

}  // namespace

const DataSetResult& ForwardModel::run(const DeckValues& deck) {
  // Counted before anything can throw, so that failed runs are included.
  ++runs_;
  if (deck.field) {
    FieldSettings settings = field_settings(deck);
    // A cover deck's run is read for its C alone.
    settings.cover_tracer_only = deck.field->cover;
    // The whole field run is kept, not just its converted result, because cover_of_last_field_run
    // reads C from it later.
    field_run_ = run_field_model(deck, deck.field->schedule, settings);
    field_result_ = field_data_set_result(field_run_, deck, deck.field->cover);
    return field_result_;
  }
  Report report(discard_);
  *state_ = RunState{};
  // finished_run returns the first collected set, so a set left from an earlier run would be
  // returned in place of this one's.
  collector_.clear();
  const DataSetResult& result =
      finished_run(collector_, [&] { run_data_set(*state_, deck, report, collector_); });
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
  const DataSetResult& result =
      finished_run(collector_, [&] { run_first_data_set(*state_, reader, report, collector_); });
  if (result.refused) throw refused(name);
  return result;
}

// Writes into the companion's result, so the reference that run() returned for the same field run
// keeps its A and B. Neither model's run count changes.
const DataSetResult& ForwardModel::cover_of_last_field_run(const DeckValues& cover) {
  ForwardModel& to = companion();
  to.field_result_ = field_data_set_result(field_run_, cover, true);
  return to.field_result_;
}

// Made on demand: a constructor that made its own companion would recurse without end.
ForwardModel& ForwardModel::companion() {
  if (!companion_) companion_ = std::make_unique<ForwardModel>();
  return *companion_;
}

DataSetInputs first_data_set_inputs(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  DeckReader reader(in, name);
  const auto state = std::make_unique<RunState>();
  reader.read_data_set(*state);
  return data_set_inputs(*state);
}

DeckValues read_base_deck(const std::string& path, ForwardModel& model) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("deck '" + path + "': cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  // Only a read error counts here; an empty file goes on to the deck reader as empty text.
  if (in.bad()) throw Error("deck '" + path + "': cannot be read");
  return deck_values_of(model.run_text(text.str(), path));
}

}  // namespace swctt
