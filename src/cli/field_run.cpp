/*
 * Runs the data sets of a deck through the field model under one schedule and writes the outputs
 * that were asked for. Paths are checked first, then deck and schedule are read, and the model
 * runs before the first output file is opened. The results stay in deck order, so one index pairs
 * a data set with its result and, plus one, gives its printed number. Files are written in the
 * order chart, CSV, JSON, and the console text comes last.
 */
#include "cli/field_run.h"

#include <memory>
#include <sstream>

#include "cli/field_chart.h"
#include "cli/field_outputs.h"
#include "command/version.h"
#include "driver/deck_values.h"
#include "field/field_model.h"
#include "field/schedule.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/output_file.h"

namespace swctt {

int run_field_scripted(const ScriptedOptions& o, std::ostream& out, std::ostream& err) {
  // The deck is opened before the outputs are checked, because the check needs the identity of the
  // open file.
  const std::unique_ptr<DeckFile> deck_file = open_input(o.deck, "deck");
  std::vector<NamedPath> outputs;
  if (o.csv_prefix) {
    // The two CSV paths must go in first: they are fetched again below as outputs[0] and
    // outputs[1].
    outputs.push_back({"CSV file", *o.csv_prefix + "-response.csv"});
    outputs.push_back({"CSV file", *o.csv_prefix + "-layers.csv"});
  }
  if (o.json) outputs.push_back({"JSON file", *o.json});
  if (o.plot) outputs.push_back({"SVG file", *o.plot});
  // Has to come before any writing, so that no output can replace the deck or another output.
  check_distinct_outputs({{"input deck", o.deck, deck_file->identity()}}, outputs);
  const std::vector<DeckValues> data_sets = read_deck_values(deck_file->stream(), o.deck);
  const Schedule schedule = read_schedule_file(*o.schedule);

  // Every data set runs before any file is written: a failure leaves them as they were.
  std::vector<FieldResult> results;
  for (const DeckValues& d : data_sets) {
    FieldSettings settings;
    // The response step is the deck's DT, set for each data set separately.
    settings.production_step = d.data_set.DT;
    results.push_back(run_field_model(d, schedule, settings));
  }
  if (o.plot) {
    // Beside a drifted test, the same test without its drift.
    std::vector<Chart> charts;
    for (std::size_t i = 0; i < results.size(); ++i) {
      FieldSettings settings;
      // The driftless run needs the same step as the drifted one, so that the two curves are
      // sampled alike. It also runs before the first file is written, so its failure leaves the
      // files untouched too.
      settings.production_step = data_sets[i].data_set.DT;
      const std::optional<FieldResult> still =
          schedule.has_drift
              ? std::optional(run_field_model(data_sets[i], without_drift(schedule), settings))
              : std::nullopt;
      // The null pointer tells field_response_chart that there is no second run to draw.
      charts.push_back(field_response_chart(results[i], still ? &*still : nullptr, o.deck,
                                            static_cast<int>(i + 1)));
    }
    OutputFile("SVG file", *o.plot).write_and_commit(render_svg(charts));
  }
  if (o.csv_prefix) {
    // Both tables are built in memory first, so neither file is touched until all rows of both
    // exist.
    std::ostringstream response, layers;
    response << kFieldResponseCsvHeader;
    layers << kFieldLayersCsvHeader;
    for (std::size_t i = 0; i < results.size(); ++i) {
      write_field_response_rows(response, static_cast<int>(i + 1), results[i]);
      write_field_layers_rows(layers, static_cast<int>(i + 1), results[i]);
    }
    OutputFile(outputs[0].option, outputs[0].path).write_and_commit(response.str());
    OutputFile(outputs[1].option, outputs[1].path).write_and_commit(layers.str());
  }
  if (o.json) {
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      sets.push_back(field_data_set_json(static_cast<int>(i + 1), results[i]));
    }
    const nlohmann::ordered_json document{{"program", "swctt"},      {"version", kVersion},
                                          {"deck", o.deck},          {"model", "field"},
                                          {"schedule", *o.schedule}, {"note", kFieldModelNote},
                                          {"data_sets", sets}};
    OutputFile("JSON file", *o.json).write_and_commit(json_text(document));
  }
  // Quiet drops the warnings and notes on `err` as well as the text on `out`.
  if (!o.quiet) {
    out << kFieldModelNote << '\n';
    for (std::size_t i = 0; i < results.size(); ++i) {
      out << "data set " << (i + 1) << ": " << field_beta_text(results[i]) << '\n';
    }
    // The grid is described once, from the first data set, and not repeated for the others.
    if (const std::optional<std::string> around = around_the_well_text(results.front())) {
      out << *around << '\n';
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (const std::optional<std::string> w = drift_reach_warning(data_sets[i], schedule)) {
        err << "swctt: warning: data set " << (i + 1) << ": " << *w << '\n';
      }
      for (const std::string& note : lost_tracer_notes(static_cast<int>(i + 1), results[i])) {
        err << "swctt: note: " << note << '\n';
      }
    }
  }
  return 0;
}

}  // namespace swctt
