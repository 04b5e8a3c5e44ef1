/*
 * Words a data set's outcome as one line, settling a refusal first and a missing BETA second, so
 * that numbers are formatted only when there is a BETA to show.
 */
#include "output/beta_text.h"

#include "output/number_text.h"

namespace swctt {

std::string sor_text(float beta, float partk) {
  const std::optional<double> sor = implied_sor(beta, partk);
  // Shown with a float's digits, like the BETA it comes from.
  return sor ? "SOR = " + shortest_text(static_cast<float>(*sor)) : "SOR undefined";
}

std::string beta_text(const DataSetResult& d) {
  if (d.refused) return std::string("refused: ") + kRefusalText;
  if (d.beta_cause) return "no BETA: " + *d.beta_cause;
  const float partk = d.inputs.PARTK;
  std::string text = "calculated BETA = " + shortest_text(d.calculated_beta) + " (" +
                     sor_text(d.calculated_beta, partk) + ")";
  // Both SORs are worked out with the same PARTK, so they differ only through their BETA.
  if (d.continued_beta) {
    text += ", continued BETA = " + shortest_text(*d.continued_beta) + " (" +
            sor_text(*d.continued_beta, partk) + ")";
  } else {
    text += ", continued BETA: none (solution not continued)";
  }
  return text;
}

}  // namespace swctt
