#pragma once

#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"

namespace swctt {

class ThreadPool;

/// Fits `parameters` to `misfit` again from `start` (the best fit), on
/// `model`: the values alone, without the first fit's refusal checks, stages
/// and standard errors. For a Monte Carlo draw and a profile point. The
/// solver's difference runs go to `pool` when given.
FitResult refit(const ParameterSet& parameters, const Misfit& misfit,
                const std::vector<double>& start, ForwardModel& model, int max_iterations,
                ThreadPool* pool = nullptr);

}  // namespace swctt
