#include "cli/results_stream.h"

#include <exception>
#include <sstream>

#include "cli/csv_tables.h"
#include "cli/response_chart.h"
#include "output/beta_text.h"
#include "state/error.h"

namespace swctt {

namespace {

void write_rows(OutputFile& file, void (*rows)(std::ostream&, const DataSetResult&),
                const DataSetResult& d) {
  std::ostringstream text;
  rows(text, d);
  file.write(text.str());
}

}  // namespace

ResultsStream::ResultsStream(const ScriptedOptions& o, std::ostream& out)
    : deck_(o.deck), quiet_(o.quiet), out_(out), set_(result_set_manifest(o).value_or("")) {
  if (o.csv_prefix) {
    response_csv_ = &set_.add("CSV file", *o.csv_prefix + "-response.csv");
    layers_csv_ = &set_.add("CSV file", *o.csv_prefix + "-layers.csv");
    response_csv_->write(kResponseCsvHeader);
    layers_csv_->write(kLayersCsvHeader);
  }
  if (o.json) {
    json_ = &set_.add("JSON file", *o.json);
    json_writer_.emplace(o.deck);
    json_->write(json_writer_->head());
  }
  if (o.plot) {
    plot_ = &set_.add("SVG file", *o.plot);
    charts_.emplace(*plot_);
  }
}

void ResultsStream::add(const DataSetResult& d) {
  ++added_;
  if (response_csv_) write_rows(*response_csv_, write_response_rows, d);
  if (layers_csv_) write_rows(*layers_csv_, write_layers_rows, d);
  if (json_) json_->write(json_writer_->element(d));
  if (plot_) charts_->write(stack_.add(response_chart(d, deck_)));
  if (!quiet_) out_ << "data set " << d.number << ": " << beta_text(d) << '\n';
}

void ResultsStream::end_files() {
  if (json_) json_->write(json_writer_->tail());
  if (plot_) {
    plot_->write(stack_.head());
    charts_->copy_to(*plot_);
    plot_->write(ChartStack::tail());
  }
  out_.flush();
  set_.commit();
}

void ResultsStream::finish() { end_files(); }

void ResultsStream::finish_after_failure(std::ostream& err) noexcept {
  // Before any data set finished there is nothing to keep: an earlier file
  // stays rather than give way to an empty one.
  if (added_ == 0) return;
  // A file cut by a failed write keeps the whole set at its earlier
  // generation (a device written in place is not of the set).
  for (std::size_t i = 0; i < set_.size(); ++i) {
    if (set_[i].failed() && !set_[i].in_place()) return;
  }
  try {
    end_files();
  } catch (const Error& error) {
    err << "swctt: " << error.what() << '\n';
  } catch (...) {
    // Out of memory while ending them: the files not ended keep their
    // earlier contents, and the run's own failure is the one to report.
  }
}

}  // namespace swctt
