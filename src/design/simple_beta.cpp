/*
 * Compares the SOR read directly from a run's calculated BETA with the production-weighted SOR of
 * its layers, then applies the plug-flow relation to each layer to see what bias it predicts. Both
 * readings turn BETA into SOR through check_rules::sor_of with the run's PARTK, which keeps them
 * comparable.
 */
#include "design/simple_beta.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "check/plug_flow.h"
#include "check/rule_support.h"

namespace swctt {

SimpleBeta simple_beta(const DataSetResult& run) {
  SimpleBeta simple;
  const double PARTK = run.inputs.PARTK;
  const double DT = run.inputs.DT;
  double weighted = 0, weights = 0;
  for (const LayerResult& layer : run.layers) {
    weighted += static_cast<double>(layer.inputs.FPROD) * static_cast<double>(layer.inputs.SOR);
    weights += layer.inputs.FPROD;
  }
  // FPROD of 0.75 and 0.25 with SOR of 0.2 and 0.4 give 0.25. Without a positive total weight the
  // first layer's SOR stands in, which avoids a division by zero.
  if (weights > 0) {
    simple.true_sor = weighted / weights;
  } else if (!run.layers.empty()) {
    simple.true_sor = run.layers.front().inputs.SOR;
  }
  // When this is false the calculated BETA, its SOR and the bias keep their zeros, so callers must
  // test has_beta before reading them.
  simple.has_beta = run.summed && !run.beta_cause;
  if (simple.has_beta) {
    simple.calculated_beta = run.calculated_beta;
    simple.sor = check_rules::sor_of(simple.calculated_beta, PARTK);
    simple.sor_bias = simple.sor - simple.true_sor;
  }
  simple.relation_sor_bias = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < run.layers.size(); ++i) {
    const LayerResult& layer = run.layers[i];
    if (!(layer.inputs.RATEK > 0) || !(layer.BETA > 0)) continue;
    PlugFlowTest test;
    test.QINJ = layer.QINJ;
    test.QPROD = layer.QPROD;
    test.TFLOW = layer.facts.NINJ * DT;
    test.TINJ = check_rules::slug_steps_injected(layer.facts) * DT;
    test.TSOAK = std::max(layer.facts.NSOAK, 0) * DT;
    test.RATEK = layer.inputs.RATEK;
    test.BETA = layer.BETA;
    LayerBias bias;
    bias.layer = static_cast<int>(i) + 1;
    bias.beta = layer.BETA;
    bias.relation_beta = plug_flow_beta(test);
    bias.relation_sor = check_rules::sor_of(bias.relation_beta, PARTK);
    bias.sor_bias = bias.relation_sor - static_cast<double>(layer.inputs.SOR);
    // A layer without a finite bias is left out of both the list and the search for the largest.
    if (!std::isfinite(bias.sor_bias)) continue;
    // Magnitudes are compared but the sign is kept: biases of 0.01 and -0.03 leave -0.03.
    if (std::isnan(simple.relation_sor_bias) ||
        std::fabs(bias.sor_bias) > std::fabs(simple.relation_sor_bias)) {
      simple.relation_sor_bias = bias.sor_bias;
    }
    simple.relation.push_back(bias);
  }
  return simple;
}

}  // namespace swctt
