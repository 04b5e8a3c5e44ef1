#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "field/field_model.h"
#include "fit/free_values/deck_values.h"
#include "output/number_text.h"
#include "stats/random_draws.h"

namespace swctt::test {

/// A deck of one layer for the field model's tests: 10 ft thick, porosity
/// 0.25, a well of 0.25 ft, CINJ 100, DT 0.01 days.
inline DeckValues one_layer(float PARTK, float SOR, float RATEK) {
  DeckValues d;
  d.data_set.RW = 0.25f;
  d.data_set.PARTK = PARTK;
  d.data_set.CINJ = 100;
  d.data_set.DT = 0.01f;
  LayerInputs l;
  l.LAYER = 1;
  l.H = 10;
  l.POR = 0.25f;
  l.XLMIX = 0.5f;
  l.SOR = SOR;
  l.RATEK = RATEK;
  l.FFLOW = 1;
  l.FPROD = 1;
  l.LAST = 1;
  d.layers.push_back(l);
  return d;
}

/// A field run as a laboratory would send it: every fifth response step's
/// mean concentrations of A, B and C at its middle time (days since the
/// production start; the steps `step` days long), with normal noise of 2 %
/// of each tracer's peak, seeded by `seed`.
inline std::string sampled_field_csv(const FieldResult& r, double step, std::uint64_t seed) {
  double peak[3] = {0, 0, 0};
  for (const FieldStep& s : r.response) {
    peak[0] = std::max(peak[0], *s.CAAVE);
    peak[1] = std::max(peak[1], *s.CBAVE);
    peak[2] = std::max(peak[2], *s.CCAVE);
  }
  RandomStream noise(seed);
  std::ostringstream csv;
  csv << "TIME,CA,CB,CC\n";
  for (std::size_t k = 2; k < r.response.size(); k += 5) {
    const FieldStep& s = r.response[k];
    csv << double_text(s.TIME - step / 2);
    for (int t = 0; t < 3; ++t) {
      const double value = (t == 0 ? *s.CAAVE : t == 1 ? *s.CBAVE : *s.CCAVE);
      csv << ',' << double_text(value + 0.02 * peak[t] * noise.normal());
    }
    csv << '\n';
  }
  return csv.str();
}

}  // namespace swctt::test
