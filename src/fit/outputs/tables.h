#pragma once

#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/outputs/outcome.h"
#include "fit/solving/scan.h"
#include "results/run_results.h"

namespace swctt {

/// `text` as one CSV field: quoted, with inner quotes doubled, when it
/// holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);

/// PREFIX-fit.csv: one row per measured row,
/// QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted, then
/// CC_measured,CC_fitted when the data have the cover tracer and time_days
/// when they are on a time axis; a measured cell is empty where the data
/// have no value, a fitted one holds the fitted model (its run's curve with
/// the misfit's own values) at that volume.
std::string fit_csv(const FitOutcome& outcome);

/// PREFIX-scan.csv: one row per grid value, NAME,sum_of_squares,residual_rms,failure;
/// the misfit cells are empty and failure says why where the run failed.
std::string scan_csv(const ScanGrid& grid, const std::vector<ScanPoint>& points);

}  // namespace swctt
