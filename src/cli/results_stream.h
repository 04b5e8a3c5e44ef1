#pragma once

#include <optional>
#include <ostream>

#include "cli/results_json.h"
#include "cli/scripted_options.h"
#include "output/output_file.h"
#include "output/svg_chart.h"
#include "results/run_results.h"

namespace swctt {

/// The outputs of a scripted run beside its report, written as each data set
/// finishes: the CSV tables, the JSON document and the chart, each into the
/// temporary file of its OutputFile, and the summary line on standard
/// output. It keeps nothing of a data set once written, so a deck of any
/// length runs in the memory of one data set.
class ResultsStream {
 public:
  /// Opens the result files `o` asks for (each locked; an earlier file
  /// stays as it is until finish()). Throws swctt::Error naming a file that
  /// cannot be opened or is in use.
  ResultsStream(const ScriptedOptions& o, std::ostream& out);

  /// Whether a result file was asked for: only then does the run keep step tables.
  bool wants_steps() const { return response_csv_ || json_ || plot_; }

  /// Writes one finished data set to every output, in deck order.
  void add(const DataSetResult& d);

  /// Ends every file and puts it in its target's place; throws the first
  /// failure once every file has been tried.
  void finish();

  /// After a failure of the run: ends every file as finish() does, with the
  /// data sets finished before it; when none finished, every file keeps its
  /// earlier contents. A file that cannot be ended keeps its earlier
  /// contents, and why goes to `err`; a file whose write was the failure
  /// itself is dropped without a second message.
  void finish_after_failure(std::ostream& err) noexcept;

 private:
  void end_files(std::ostream* err);

  std::string deck_;
  bool quiet_;
  std::ostream& out_;
  std::optional<OutputFile> response_csv_, layers_csv_, json_, plot_;
  std::optional<ResultsJsonWriter> json_writer_;
  std::optional<ScratchFile> charts_;
  ChartStack stack_;
  std::size_t added_ = 0;  ///< data sets written
};

}  // namespace swctt
