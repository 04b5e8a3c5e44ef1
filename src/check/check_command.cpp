/*
 * Runs a deck through the check job and reports the findings as text and, on request, as JSON. The
 * thread pool, stop signals and output file are set up before the deck runs; the outcome then
 * feeds the text, the JSON document and the exit status. A failure recorded in the outcome is
 * thrown only after both have been written.
 */
#include "check/check_command.h"

#include <memory>

#include "check/check_json.h"
#include "check/check_options.h"
#include "check/check_outcome.h"
#include "check/check_text.h"
#include "check/field_check.h"
#include "command/stop_signals.h"
#include "driver/deck_values.h"
#include "input/deck_file.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/output_file.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

int run_check_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const std::optional<std::string>& threads_variable) {
  const ParsedCommandLine<CheckOptions> parsed = parse_check_options(args, out, err);
  if (!parsed.options) return parsed.status;
  const CheckOptions& o = *parsed.options;
  ThreadPool pool(run_threads(o.threads, threads_variable));
  if (const std::optional<std::string> note = pool.shortfall_note(); note) {
    err << "swctt: note: " << *note << '\n';
  }

  // Before the JSON's temporary exists: a stop must find it and take it away.
  const StopSignals signals;
  const std::unique_ptr<DeckFile> deck_file = open_input(o.deck, "deck");
  std::optional<OutputFile> json;
  if (o.json) {
    // Compared with the deck already opened, and before the JSON file is opened.
    check_distinct_outputs({{"input deck", o.deck, deck_file->identity()}},
                           {{"JSON file", *o.json}});
    json.emplace("JSON file", *o.json);
  }

  // Read ahead of the run, so that an error in it comes before the simulation.
  const std::optional<Schedule> schedule =
      o.schedule ? std::optional(read_schedule_file(*o.schedule)) : std::nullopt;
  const CheckOutcome outcome =
      run_check_job({o.convergence}, deck_file->stream(), o.deck, {&pool, &signals.flag()});
  signals.check();
  write_check_text(out, outcome);
  nlohmann::ordered_json document = check_json(outcome);
  std::size_t field_warnings = 0;
  if (schedule && !outcome.failure) {
    // The first stream went to the check job, so the deck is opened again for its values.
    const std::unique_ptr<DeckFile> again = open_input(o.deck, "deck");
    const std::vector<FieldCheck> field =
        check_field(read_deck_values(again->stream(), o.deck), *schedule, outcome);
    write_field_check_text(out, field, *o.schedule);
    document["field_model"] = field_check_json(field, *o.schedule);
    for (const FieldCheck& c : field) field_warnings += c.warnings();
  }
  if (json) json->write_and_commit(json_text(document));
  if (outcome.failure) throw Error(*outcome.failure);
  // Either count is enough: 0 from the run and 2 from the field check give kCheckWarnings.
  return outcome.warnings + field_warnings > 0 ? kCheckWarnings : 0;
}

}  // namespace swctt
