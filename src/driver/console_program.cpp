/*
 * Runs one console session: it asks for the deck, opens it, runs its data sets into the report
 * file and ends with the stop message. The report file is created only after the deck has opened,
 * so a failed open leaves any earlier report alone.
 */
#include "driver/console_program.h"

#include <memory>

#include "driver/driver.h"
#include "input/console.h"
#include "input/deck_file.h"
#include "input/deck_reader.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_file.h"
#include "state/run_state.h"

namespace swctt {

int run_console_program(const std::optional<std::string>& first_argument, std::istream& in,
                        std::ostream& out, bool terminal, unsigned threads) {
  Console console(in, out, terminal);
  const DeckName deck_name = ask_deck_name(console, first_argument);

  auto state = std::make_unique<RunState>();
  RunState& s = *state;
  std::copy(deck_name.reply.begin(), deck_name.reply.end(), s.FNAME.begin());

  std::unique_ptr<DeckFile> deck_file;
  // Starts nonzero so that a dialogue without a name takes the same exit as a failed open, before
  // deck_file is dereferenced.
  s.IOS = 1;
  if (deck_name.name) deck_file = DeckFile::open(*deck_name.name, s.IOS);
  if (s.IOS != 0) {
    console.stop_message();
    return 0;
  }

  ReportFile report_file(kReportFileName, deck_file->identity());
  Report report(report_file);
  DeckReader deck(deck_file->stream(), *deck_name.name);
  RunObserver observer;
  ThreadPool pool(threads);
  RunOptions options;
  options.pool = &pool;
  run_deck(s, deck, report, observer, options);
  // Closed before the stop message, so the report is finished when the user sees it.
  report_file.close();
  console.stop_message();
  return 0;
}

}  // namespace swctt
