#pragma once

#include <vector>

#include "results/run_results.h"

namespace swctt {

/// The dispersion-free relation's reading of one layer (docs/apparent-beta.md).
struct LayerBias {
  int layer = 0;             ///< position in the data set, from 1
  double beta = 0;           ///< the layer's own BETA, PARTK x SOR / (1 - SOR)
  double relation_beta = 0;  ///< the calculated BETA the relation predicts
  double relation_sor = 0;   ///< the SOR that BETA implies
  double sor_bias = 0;       ///< relation_sor less the layer's SOR
};

/// What the simple reading of a test gives: the SOR implied by the
/// calculated BETA (the mean produced volumes of A and B), against the SOR
/// the test is designed for.
struct SimpleBeta {
  bool has_beta = false;  ///< the run gives a calculated BETA
  double calculated_beta = 0;
  double sor = 0;       ///< BETA / (PARTK + BETA)
  double true_sor = 0;  ///< the layers' SOR weighted by their share of production (FPROD)
  double sor_bias = 0;  ///< sor - true_sor
  std::vector<LayerBias> relation;  ///< the layers with a positive RATEK and BETA
  /// The relation's bias of the layer where it is largest in magnitude; NaN
  /// when no layer has one.
  double relation_sor_bias = 0;
};

/// The simple reading of `run`, and the relation's prediction for each of
/// its layers, with the durations the model ran (whole steps).
SimpleBeta simple_beta(const DataSetResult& run);

}  // namespace swctt
