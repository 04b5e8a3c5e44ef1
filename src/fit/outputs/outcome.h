#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/diagnostics/layer_sor.h"
#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"
#include "fit/job/fit_spec.h"
#include "fit/model/misfit.h"
#include "fit/model/model_response.h"
#include "fit/solving/multi_start.h"
#include "fit/solving/solver.h"
#include "fit/uncertainty/uncertainty.h"

namespace swctt {

/// Everything the outputs of `swctt fit` show.
struct FitOutcome {
  FitSpec spec;
  std::string prefix;  ///< of the files written; empty: none (the library's fit)
  bool png = false;    ///< a PNG is written beside every SVG
  MeasuredData data;
  Weights weights;
  std::vector<std::string> free;  ///< names of the fitted values
  std::optional<FitResult> fit;   ///< none when only a scan was asked for
  DeckValues start_deck, fitted_deck;
  DataSetResult start_run, fitted_run;  ///< the first data set run at the start and at the end
  std::int64_t forward_runs = 0;        ///< of the fit, the refusal check and covariance included
  // The field data's parts.
  CoverTracer cover;
  /// The cover deck's runs at the start and at the end, when the data have
  /// the cover tracer.
  std::optional<DataSetResult> start_cover, fitted_cover;
  ResponseAdjustment start_adjustment, fitted_adjustment;  ///< the misfit's own values
  double QPTOT = 0;                        ///< the deck's production rate, for a time axis
  std::optional<MultiStartResult> starts;  ///< with several starts
  bool cover_stage = false;                ///< the fit began on the cover tracer alone
  std::vector<std::string> warnings;       ///< about the deck and the data (the concentration unit)
  /// One SOR fitted to several layers against each layer's own.
  std::optional<LayerSorCheck> layer_sors;

  ModelResponse start_response() const {
    return {&start_run, start_cover ? &*start_cover : nullptr};
  }
  ModelResponse fitted_response() const {
    return {&fitted_run, fitted_cover ? &*fitted_cover : nullptr};
  }
  std::optional<UncertaintyResult>
      uncertainty;  ///< --profile, --uncertain, --bootstrap, --posterior
};

/// Writes the start and the fit (when there is one) of `parameters` into
/// `outcome` and runs both: the decks, the misfit's own values, the deck's
/// runs and, when the data have the cover tracer, the cover deck's.
void run_start_and_fit(FitOutcome& outcome, const ParameterSet& parameters, ForwardModel& model);

/// The residual oil saturation of one layer, or of all when they share it.
struct SorLine {
  int layer = 0;  ///< position from 1; 0: all layers
  double value = 0;
  bool fitted = false;
  std::optional<double> low, high;  ///< the 95 % interval, when fitted and known
};

/// The SOR the fit ends with: one line when every layer has the same SOR
/// (fitted as one value, or fixed and equal), else one line per layer.
std::vector<SorLine> sor_lines(const FitOutcome& outcome);

/// Root mean square of measured minus fitted concentrations of `tracer`, in
/// concentration units; none without measured values.
std::optional<double> tracer_rms(const FitOutcome& outcome, Tracer tracer);

/// The SOR that a run's BETA implies, BETA / (PARTK + BETA), with the
/// continued beta when the run has one, else the calculated beta.
std::optional<double> run_implied_sor(const DataSetResult& run);

/// The first data set with the fitted values, MORE = 0, and remarks naming
/// the values that were fitted.
std::string fitted_deck_text(const DeckValues& deck, const std::vector<std::string>& remarks);

/// The schedule of the field model's fit with the fitted values written in
/// (the dispersivity, the shut-in's drift), after comments that say which
/// were fitted and that the fitted deck goes with it. Throws swctt::Error
/// when the fitted values carry no schedule.
std::string fitted_schedule_text(const FitOutcome& outcome, const std::string& fitted_deck);

}  // namespace swctt
