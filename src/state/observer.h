#pragma once

namespace swctt {

struct RunState;

/// How a layer's production phase ended.
enum class ProductionEnd { kTime, kDepletion };

/// Hooks through which callers watch a run without changing it (machine-
/// readable results, plots, fitting). Every hook sees the run state as it is
/// at that moment; the default does nothing.
class RunObserver {
 public:
  virtual ~RunObserver() = default;

  /// A data set's records 1 to 4 have been read and R1 written.
  virtual void on_data_set_start(const RunState&) {}
  /// A layer's derived quantities are set and its echo records written.
  virtual void on_layer_start(const RunState&) {}
  /// The injection phase has ended (NFRONT is the front cell).
  virtual void on_injection_end(const RunState&) {}
  /// A production step was recorded (NLAST, TIME, BBLS, MBTOT, CA2Q, CB2Q).
  virtual void on_production_step(const RunState&) {}
  /// The production phase has ended, by time or by depletion.
  virtual void on_production_end(const RunState&, ProductionEnd) {}
  /// The cumulative results are done: QCUM, step tables, calculated BETA.
  virtual void on_cumulative_end(const RunState&) {}
  /// The data set is complete (tail continuation done); `continued` says
  /// whether R27 to R29 were written (BETA is then the continued beta).
  virtual void on_data_set_end(const RunState&, bool /*continued*/) {}
  /// The data set was refused by the storage check (R30).
  virtual void on_data_set_refused(const RunState&) {}
};

}  // namespace swctt
