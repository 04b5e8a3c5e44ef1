#pragma once

#include <optional>
#include <ostream>

#include "cli/results_json.h"
#include "cli/scripted_options.h"
#include "output/output_file.h"
#include "output/result_set.h"
#include "output/svg_chart.h"
#include "results/run_results.h"

namespace swctt {

/// The outputs of a scripted run beside its report, written as each data set
/// finishes: the CSV tables, the JSON document and the chart, each into the
/// temporary file of its OutputFile, and the summary line on standard
/// output. It keeps nothing of a data set once written, so a deck of any
/// length runs in the memory of one data set. The files are one result set:
/// they replace the earlier ones together, or none does.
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

  /// Ends every file and puts them in their targets' places together;
  /// throws the failure, and then every file keeps its earlier contents.
  void finish();

  /// After a failure of the run: ends every file as finish() does, with the
  /// data sets finished before it; when none finished, every file keeps its
  /// earlier contents. When a file cannot be ended, every file keeps its
  /// earlier contents, and why goes to `err`; when a file's write was the
  /// failure itself, the same without a second message.
  void finish_after_failure(std::ostream& err) noexcept;

  /// What the manifest of an earlier run says of its files when they are
  /// not one whole set; none when they are, or there is none.
  const std::optional<std::string>& earlier_set() const { return set_.earlier_set(); }

 private:
  void end_files();

  std::string deck_;
  bool quiet_;
  std::ostream& out_;
  ResultSet set_;
  OutputFile *response_csv_ = nullptr, *layers_csv_ = nullptr, *json_ = nullptr, *plot_ = nullptr;
  std::optional<ResultsJsonWriter> json_writer_;
  std::optional<ScratchFile> charts_;
  ChartStack stack_;
  std::size_t added_ = 0;  ///< data sets written
};

}  // namespace swctt
