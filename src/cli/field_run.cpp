#include "cli/field_run.h"

#include <memory>
#include <sstream>

#include "cli/field_outputs.h"
#include "command/version.h"
#include "driver/deck_values.h"
#include "field/field_model.h"
#include "field/schedule.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/output_file.h"

namespace swctt {

int run_field_scripted(const ScriptedOptions& o, std::ostream& out) {
  const std::unique_ptr<DeckFile> deck_file = open_input(o.deck, "deck");
  std::vector<NamedPath> outputs;
  if (o.csv_prefix) {
    outputs.push_back({"CSV file", *o.csv_prefix + "-response.csv"});
    outputs.push_back({"CSV file", *o.csv_prefix + "-layers.csv"});
  }
  if (o.json) outputs.push_back({"JSON file", *o.json});
  check_distinct_outputs({{"input deck", o.deck, deck_file->identity()}}, outputs);
  const std::vector<DeckValues> data_sets = read_deck_values(deck_file->stream(), o.deck);
  const Schedule schedule = read_schedule_file(*o.schedule);

  // Every data set runs before any file is written: a failure leaves them as they were.
  std::vector<FieldResult> results;
  for (const DeckValues& d : data_sets) {
    FieldSettings settings;
    settings.production_step = d.data_set.DT;
    results.push_back(run_field_model(d, schedule, settings));
  }
  if (o.csv_prefix) {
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
    const nlohmann::ordered_json document{
        {"program", "swctt"}, {"version", kVersion},     {"deck", o.deck},
        {"model", "field"},   {"schedule", *o.schedule}, {"note", field_model_note(*o.schedule)},
        {"data_sets", sets}};
    OutputFile("JSON file", *o.json).write_and_commit(json_text(document));
  }
  if (!o.quiet) {
    out << field_model_note(*o.schedule) << '\n';
    for (std::size_t i = 0; i < results.size(); ++i) {
      out << "data set " << (i + 1) << ": " << field_beta_text(results[i]) << '\n';
    }
  }
  return 0;
}

}  // namespace swctt
