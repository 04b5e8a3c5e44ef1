#pragma once

#include <string>

#include "fit/data/measured_data.h"
#include "fit/free_values/deck_values.h"
#include "fit/job/fit_job.h"

namespace swctt {

/// The fit of `swctt fit` for a library caller: the fit job (run_fit_job)
/// of `spec` on the data set `base` (the deck's first) and the measured
/// `data`, read with spec.reading. fit_json of the result's outcome is what
/// the command writes to PREFIX-fit.json. With a `prefix`, the command's
/// files are written under it too (the result, the fitted deck, the table,
/// the chart, the uncertainty's and the scan's files), opened before the
/// fit and put in place together when it is done; the outcome then names
/// them (fit_json's "files"). Throws swctt::Error as the command does
/// (status 2 for a spec it cannot take). The runs go to hooks.pool (none:
/// the calling thread); the result is the same for any pool.
FitJobResult fit_data_set(const FitSpec& spec, const DeckValues& base, MeasuredData data,
                          const FitHooks& hooks = {}, const std::string& prefix = {});

}  // namespace swctt
