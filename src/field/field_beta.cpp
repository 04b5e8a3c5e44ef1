/*
 * Turns the field's response into BETA by the method of moments: compute_betas adds up each
 * tracer's amounts and volume-weighted amounts, takes BETA from the ratio of the mean volumes, and
 * repeats this with the extrapolated tails added. field_sor then turns a BETA into a residual oil
 * saturation.
 */
#include "field/field_beta.h"

#include <cmath>

namespace swctt {

namespace {

struct TailMoments {
  double zeroth = 0, first = 0;
};

// The tail c(q) = C1 exp(-(q - Q) / XLAM) through the last two steps'
// concentrations C0 and C1: C1 XLAM to come, at the mean volume Q + XLAM.
std::optional<TailMoments> tail(const std::vector<FieldStep>& steps, double FieldStep::*amount) {
  if (steps.size() < 2) return std::nullopt;
  const FieldStep& last = steps.back();
  const FieldStep& before = steps[steps.size() - 2];
  if (last.QSTEP <= 0 || before.QSTEP <= 0) return std::nullopt;
  const double C1 = last.*amount / last.QSTEP, C0 = before.*amount / before.QSTEP;
  if (C1 == 0 || C0 == 0 || C0 == C1 || C0 / C1 < 0) return std::nullopt;
  // Falling from C0 = 2 to C1 = 1 while QCUM goes from 100 to 110 gives XLAM = 10 / ln 2 = 14.4,
  // so 14.4 is still to come, at a mean volume of 124.4.
  const double XLAM = (last.QCUM - before.QCUM) / std::log(C0 / C1);
  const double amount_to_come = XLAM * C1;
  return TailMoments{amount_to_come, (last.QCUM + XLAM) * amount_to_come};
}

}  // namespace

void compute_betas(FieldResult& r) {
  r.SUMA = r.SUMQA = r.SUMB = r.SUMQB = 0;
  for (const FieldStep& s : r.response) {
    r.SUMA += s.CAQ;
    r.SUMB += s.CBQ;
    r.SUMQA += s.CAQ * s.QCUM;
    r.SUMQB += s.CBQ * s.QCUM;
  }
  r.calculated_beta.reset();
  r.continued_beta.reset();
  r.QBARA.reset();
  r.QBARB.reset();
  if (r.SUMA <= 0 || r.SUMB <= 0) return;
  r.calculated_beta = (r.SUMQA / r.SUMA) / (r.SUMQB / r.SUMB) - 1;
  const std::optional<TailMoments> a = tail(r.response, &FieldStep::CAQ);
  const std::optional<TailMoments> b = tail(r.response, &FieldStep::CBQ);
  if (!a && !b) return;
  // A tracer without a tail adds zeros, so its mean volume stays that of the response alone while
  // the other's is continued.
  const TailMoments ta = a.value_or(TailMoments{}), tb = b.value_or(TailMoments{});
  r.QBARA = (r.SUMQA + ta.first) / (r.SUMA + ta.zeroth);
  r.QBARB = (r.SUMQB + tb.first) / (r.SUMB + tb.zeroth);
  r.continued_beta = *r.QBARA / *r.QBARB - 1;
}

std::optional<double> field_sor(std::optional<double> beta, double PARTK) {
  if (!beta || PARTK + *beta == 0) return std::nullopt;
  return *beta / (PARTK + *beta);
}

}  // namespace swctt
