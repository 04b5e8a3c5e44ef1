#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "field/field_model.h"
#include "fit/free_values/deck_values.h"
#include "report/report_output.h"
#include "results/run_results.h"
#include "state/run_state.h"

namespace swctt {

/// Runs single data sets in process, over and over, from their values, into
/// a report that is discarded; the layers one after the other on the calling
/// thread. Keeps one run state (reset before each run) and one collector. One
/// model per thread.
class ForwardModel {
 public:
  ForwardModel();

  /// Runs `deck` and returns its data set's results (valid until the next
  /// run): by the field model when the values carry a field test, else by
  /// the deck model. Throws swctt::Error when the run fails or the storage check
  /// refuses the data set. A response without B (no reaction: a cover
  /// tracer's run) is a finished run, though it gives no BETA.
  const DataSetResult& run(const DeckValues& deck);

  /// Runs the first data set of the deck text `text`, named `name` in
  /// messages; as above.
  const DataSetResult& run_text(const std::string& text, const std::string& name);

  /// Number of runs so far, failed ones included.
  std::int64_t runs() const { return runs_; }

  /// A second model, made when first asked for, whose results stay valid
  /// beside this one's: for the run of the cover tracer at the same values.
  ForwardModel& companion();

  /// The results of the cover deck `cover` of this model's last run, a field
  /// run, read from that run's own cover tracer C instead of run anew: C
  /// moves with the water alone, so the values that make a cover deck (the
  /// ester's partitioning and reaction, its slug time, which the schedule
  /// holds) do not move it. Valid until the companion's next run.
  const DataSetResult& cover_of_last_field_run(const DeckValues& cover);

 private:
  std::unique_ptr<ForwardModel> companion_;
  std::unique_ptr<RunState> state_;
  ResultsCollector collector_;
  FieldResult field_run_;       ///< the last field run
  DataSetResult field_result_;  ///< and its results
  NullReportOutput discard_;
  std::int64_t runs_ = 0;
};

/// The values of the first data set's records of the deck text `text`
/// (named `name` in messages), read without running it; throws swctt::Error
/// as the deck reader does.
DataSetInputs first_data_set_inputs(const std::string& text, const std::string& name);

/// Reads the base deck from the file `path` and runs its first data set;
/// throws swctt::Error when it cannot be opened, read or run.
DeckValues read_base_deck(const std::string& path, ForwardModel& model);

}  // namespace swctt
