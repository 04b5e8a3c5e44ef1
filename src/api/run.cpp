#include "api/run.h"

#include <memory>
#include <sstream>

#include "driver/driver.h"
#include "report/report_file.h"
#include "report/report_output.h"

namespace swctt {

void run_deck_on_threads(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
                         unsigned /*threads*/) {
  run_deck(s, deck, report, observer);
}

void run_deck_text(const std::string& text, const std::string& name, const RunSettings& settings,
                   ResultsCollector& collector) {
  auto state = std::make_unique<RunState>();
  std::istringstream in(text);
  DeckReader deck(in, name);
  if (!settings.report) {
    NullReportOutput discard;
    Report report(discard);
    run_deck_on_threads(*state, deck, report, collector, settings.threads);
    return;
  }
  // The deck is text in memory, never the report file.
  ReportFile file(*settings.report, std::nullopt);
  Report report(file);
  run_deck_on_threads(*state, deck, report, collector, settings.threads);
  file.close();
}

}  // namespace swctt
