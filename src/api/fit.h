#pragma once

#include "fit/command/options.h"
#include "fit/data/measured_data.h"
#include "fit/free_values/deck_values.h"
#include "fit/outputs/outcome.h"

namespace swctt {

class ProgressMeter;
class ThreadPool;

/// The fit of `swctt fit` without its scan: runs the data set
/// `base` (the deck's first; named options.deck in messages), fits it to
/// `data` (read with options.columns) by options.free, .bounds, .weights,
/// .max_iterations, .cover_slug, .stages, .starts and .seed, and runs it at
/// the start and at the fitted values. fit_json(outcome) is then what the
/// command writes to PREFIX-fit.json. Throws swctt::Error as the command
/// does (status 2 for free values, bounds or weights it cannot take).
/// With options.profile, .uncertain, .bootstrap or .posterior it also finds
/// the uncertainty of the fitted values, as the command does (without its
/// files and progress line): outcome.uncertainty.
/// With options.prefix, it also writes the command's files under that
/// prefix (the result, the fitted deck, the table, the chart and the
/// uncertainty's files), opened before the fit and replaced only when it is
/// done; fit_json(outcome) then names them under "files".
/// The solver's difference steps, the draws and the walkers run on `pool`
/// (none: the calling thread); the result is the same for any pool.
/// `progress`, when given, counts the fit's iterations (or its starts) and
/// then the draws or steps of the uncertainty; a stop signal ends the job
/// at the next iteration, start, draw or step, as a failure.
FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool = nullptr, ProgressMeter* progress = nullptr,
                        const StopSignal* stop = nullptr);

}  // namespace swctt
