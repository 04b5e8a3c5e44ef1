#pragma once

// Decks for the check's tests, and a check of a deck's text in process.

#include <sstream>
#include <string>

#include "check/check_outcome.h"
#include "parallel/thread_pool.h"

namespace swctt::check_testing {

/// The values of a one-layer deck, written out by deck().
struct OneLayer {
  double RW = 0.5, QITOT = 100, QPTOT = 100, DT = 0.02;
  double TINJ = 0.2, TFLOW = 1.0, TSOAK = 40, TPROD = 4.0;
  double PARTK = 4, CINJ = 100;
  int NPRINT = 10, MORE = 0;
  double H = 10, POR = 0.25, XLMIX = 0.5, SOR = 0.2, RATEK = 0.1;
};

/// The deck text of `v`, one record per line, with the layer's FFLOW = FPROD
/// = 1 and LAST = 1.
inline std::string deck(const OneLayer& v) {
  std::ostringstream text;
  text.precision(9);
  text << v.RW << ' ' << v.QITOT << ' ' << v.QPTOT << ' ' << v.DT << '\n'
       << v.TINJ << ' ' << v.TFLOW << ' ' << v.TSOAK << ' ' << v.TPROD << '\n'
       << v.PARTK << ' ' << v.CINJ << '\n'
       << v.NPRINT << ' ' << v.MORE << '\n'
       << "1 " << v.H << ' ' << v.POR << ' ' << v.XLMIX << ' ' << v.SOR << ' ' << v.RATEK << '\n'
       << "1 1 1\n";
  return text.str();
}

/// Checks the deck text in process on `threads` threads.
inline CheckOutcome check_text(const std::string& text, bool convergence = false,
                               unsigned threads = 1) {
  std::istringstream in(text);
  ThreadPool pool(threads);
  return run_check_job({convergence}, in, "deck.dat", {&pool, nullptr});
}

}  // namespace swctt::check_testing
