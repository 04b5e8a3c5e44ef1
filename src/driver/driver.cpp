#include "driver/driver.h"

#include "analysis/accumulation.h"
#include "analysis/cumulative.h"
#include "analysis/tail.h"
#include "cells/injection.h"
#include "cells/production.h"
#include "cells/soak.h"
#include "driver/layer_start.h"
#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

namespace {

void start_data_set(RunState& s) {
  for (int j = 1; j <= kSteps; ++j) {
    s.QSTEP[j] = 0;
    s.CAQ[j] = 0;
    s.CBQ[j] = 0;
  }
  s.NMAX = 0;
  ++s.data_set_number;
}

// True when the production would need more steps than the step tables hold.
// The quotient is compared unrounded: 1000 passes, 1000.4 does not.
bool storage_refused(const RunState& s) {
  if (s.DT == 0) throw data_set_failure(s, "the time step DT is 0");
  const Wide q = wide(s.TPROD) / wide(s.DT);
  return q > static_cast<Wide>(kSteps);
}

void write_echo(const RunState& s, Report& report) {
  report.write(Record::R2, {s.LAYER, s.FFLOW, s.FPROD});
  report.write(Record::R3, {s.DTAU, s.BETA, s.ALPHA});
  report.write(Record::R4, {s.H, s.POR, s.RINV});
  report.write(Record::R5, {});
  report.write(Record::R6, {s.QINJ, s.QPROD});
  report.write(Record::R7, {s.XLMIX});
}

}  // namespace

void run_data_set(RunState& s, DeckReader& deck, Report& report, RunObserver& observer) {
  start_data_set(s);
  deck.read_data_set(s);
  report.write(Record::R1, {s.TINJ, s.TFLOW, s.TSOAK, s.TPROD});
  observer.on_data_set_start(s);
  for (;;) {
    deck.read_layer(s);
    if (storage_refused(s)) {
      // The data set's further layer records stay unread.
      report.write(Record::R30, {});
      observer.on_data_set_refused(s);
      return;
    }
    start_layer(s);
    write_echo(s, report);
    observer.on_layer_start(s);
    run_injection(s, report);
    observer.on_injection_end(s);
    run_soak(s, report);
    run_production(s, report, observer);
    accumulate_layer(s);
    if (s.LAST == 1) break;
  }
  run_cumulative(s, report);
  observer.on_cumulative_end(s);
  const bool continued = continue_tail(s, report);
  observer.on_data_set_end(s, continued);
}

void run_deck(RunState& s, DeckReader& deck, Report& report, RunObserver& observer) {
  do {
    run_data_set(s, deck, report, observer);
  } while (s.MORE >= 1);
}

}  // namespace swctt
