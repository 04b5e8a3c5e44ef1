#pragma once

#include <string>

#include "fit/uncertainty/uncertainty.h"

namespace swctt {

/// PREFIX-ensemble.csv: one row per draw of every Monte Carlo loop,
/// loop,draw,INPUT...,VALUE...,cost,converged,failure: the loop ("all", or
/// the one source it varies), the draw's number from 1, each uncertain
/// input and each fitted value as the deck held it, half the sum of squares
/// of the refit (empty where it failed), 1 or 0, and why it failed.
std::string ensemble_csv(const UncertaintyResult& result);

/// PREFIX-posterior.csv: the whole chain, one row per walker and step,
/// step,walker,kept,VALUE...,log_density: steps and walkers from 1, kept 1
/// for a sample after the burn-in on the thinning (those the percentiles
/// are of), each sampled value, the log of the unnormalised density.
std::string posterior_csv(const UncertaintyResult& result);

}  // namespace swctt
