/*
 * Builds two CSV texts in memory from one uncertainty result: a row per Monte Carlo draw, and a
 * row per walker and step of the chain. Each comes back as a header line alone when its part of
 * the result is absent. Header and cells are written by separate loops, so a column added to one
 * needs the same place in the other.
 */
#include "fit/outputs/uncertainty_tables.h"

#include "fit/outputs/tables.h"
#include "output/number_text.h"

namespace swctt {

namespace {

// The cast drops digits beyond single precision: a float 0.1 widened to 0.10000000149 goes out as
// that float again.
std::string real_text(double value) { return shortest_text(static_cast<float>(value)); }

void append_run(std::string& text, const std::string& loop, const EnsembleRun& run,
                std::size_t inputs, std::size_t values) {
  for (std::size_t i = 0; i < run.draws.size(); ++i) {
    const EnsembleDraw& draw = run.draws[i];
    text += loop + ',' + std::to_string(i + 1);
    // A draw that failed part way has no values from there on: those cells stay empty.
    for (std::size_t k = 0; k < inputs; ++k) {
      text += ',' + (k < draw.inputs.size() ? real_text(draw.inputs[k]) : std::string());
    }
    for (std::size_t j = 0; j < values; ++j) {
      text += ',' + (j < draw.x.size() ? real_text(draw.x[j]) : std::string());
    }
    // The cost depends on the values being there, not on `ok`: a draw with values that is not ok
    // shows its cost beside a 0.
    text += ',' + (draw.x.empty() ? std::string() : double_text(draw.cost));
    text += std::string(",") + (draw.ok ? "1" : "0") + ',' + csv_field(draw.failure) + '\n';
  }
}

}  // namespace

std::string ensemble_csv(const UncertaintyResult& result) {
  std::string text = "loop,draw";
  for (const UncertainValue& input : result.request.inputs) text += ',' + input.name;
  for (const std::string& name : result.names) text += ',' + name;
  text += ",cost,converged,failure\n";
  if (!result.ensemble) return text;
  const std::size_t inputs = result.request.inputs.size();
  append_run(text, "all", result.ensemble->all, inputs, result.names.size());
  for (const EnsembleRun& run : result.ensemble->sources) {
    append_run(text, run.sources.label, run, inputs, result.names.size());
  }
  return text;
}

std::string posterior_csv(const UncertaintyResult& result) {
  std::string text = "step,walker,kept";
  if (!result.posterior) return text + ",log_density\n";
  const PosteriorResult& posterior = *result.posterior;
  for (const std::string& name : posterior.names) text += ',' + name;
  text += ",log_density\n";
  const EnsembleChain& chain = posterior.chain;
  const ChainDiagnostics& d = posterior.diagnostics;
  for (std::size_t step = 0; step < chain.steps; ++step) {
    // With burn_in 100 and thin 10 the kept steps are 100, 110, 120 from 0, written as 101, 111,
    // 121. The burn-in test comes first because the unsigned difference would wrap below it; thin
    // must not be 0.
    const bool kept = step >= d.burn_in && (step - d.burn_in) % d.thin == 0;
    for (std::size_t w = 0; w < chain.walkers; ++w) {
      text += std::to_string(step + 1) + ',' + std::to_string(w + 1) + ',' + (kept ? "1" : "0");
      for (std::size_t j = 0; j < chain.dimension; ++j)
        text += ',' + double_text(chain.value(step, w, j));
      text += ',' + double_text(chain.log_density[step * chain.walkers + w]) + '\n';
    }
  }
  return text;
}

}  // namespace swctt
