/*
 * Runs deck text held in memory through run_deck, with the report going to a file or to an output
 * that discards it.
 */
#include "api/run.h"

#include <memory>
#include <sstream>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "report/report_file.h"
#include "report/report_output.h"
#include "state/run_state.h"

namespace swctt {

void run_deck_text(const std::string& text, const std::string& name, const RunSettings& settings,
                   ResultsCollector& collector) {
  auto state = std::make_unique<RunState>();
  std::istringstream in(text);
  DeckReader deck(in, name);
  RunOptions options;
  options.pool = settings.pool;
  // The collector decides this, not the settings.
  options.keep_steps = collector.keeps_steps();
  options.stop = settings.stop;
  if (!settings.report) {
    NullReportOutput discard;
    Report report(discard);
    run_deck(*state, deck, report, collector, options);
    return;
  }
  // Declared before the report, so that it outlives the report writing to it.
  ReportFile file(*settings.report, settings.deck_file);
  Report report(file);
  run_deck(*state, deck, report, collector, options);
  // Reached only when run_deck returns without throwing.
  file.close();
}

}  // namespace swctt
