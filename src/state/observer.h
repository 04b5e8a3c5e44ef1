#pragma once

#include "state/stop_signal.h"

namespace swctt {

struct RunState;
struct LayerResult;

/// How a layer's production phase ended.
enum class ProductionEnd { kTime, kDepletion };

/// Watches the phases of one layer on the thread that runs it. Every hook
/// sees the layer's run state as it is at that moment; the default does
/// nothing. It also carries the run's stop signal, which the phases check at
/// every step boundary.
class LayerObserver {
 public:
  explicit LayerObserver(const StopSignal* stop = nullptr) : stop_(stop) {}
  virtual ~LayerObserver() = default;

  /// The production set-up is done: the tables rebuilt for the production
  /// rate, the outer boundary NFRONT, the window and the cell levels as the
  /// soak left them; no step has run.
  virtual void on_production_start(const RunState&) {}
  /// A production step was recorded (NLAST, TIME, BBLS, MBTOT, CA2Q, CB2Q).
  virtual void on_production_step(const RunState&) {}

  /// Throws swctt::Error when the run was asked to stop.
  void at_step_boundary() const { check_stop(stop_); }

 private:
  const StopSignal* stop_;
};

/// Hooks through which callers watch a run without changing it (machine-
/// readable results, plots, fitting). They are called in deck order on the
/// thread that runs the deck, whichever threads simulate the layers; every
/// hook sees the data set's run state as it is at that moment. The default
/// does nothing.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  /// A data set's records 1 to 4 have been read and R1 written.
  virtual void on_data_set_start(const RunState&) {}
  /// A layer's records have been read and passed the storage check; it is
  /// about to be simulated. `reader` holds its deck values. A hook that
  /// throws here keeps the layer from being run.
  virtual void on_layer_read(const RunState& /*reader*/) {}
  /// A layer has been simulated and its records written; `layer` is what it
  /// left (its deck values, derived values, front cell, end and steps).
  virtual void on_layer_end(const RunState&, const LayerResult& /*layer*/) {}
  /// The response is summed (R18 to R20 written): QCUM, the step tables and
  /// the moments SUMA, SUMQA, SUMB, SUMQB; the calculated BETA comes next,
  /// unless the response gives none (the data set then ends with a failure).
  virtual void on_response_summed(const RunState&) {}
  /// The cumulative results are done: the calculated BETA.
  virtual void on_cumulative_end(const RunState&) {}
  /// The data set is complete (tail continuation done); `continued` says
  /// whether R27 to R29 were written (BETA is then the continued beta).
  virtual void on_data_set_end(const RunState&, bool /*continued*/) {}
  /// The data set was refused by the storage check (R30).
  virtual void on_data_set_refused(const RunState&) {}
};

}  // namespace swctt
