#pragma once

#include <cstdint>
#include <vector>

#include "results/run_results.h"

namespace swctt::test {

/// A response step with its mean concentrations as the cumulative results
/// define them: amount / volume / 5.615 (none without volume).
inline ResponseStep response_step(std::int32_t step, float QCUM, float QSTEP, float CAQ,
                                  float CBQ) {
  ResponseStep r;
  r.step = step;
  r.QCUM = QCUM;
  r.QSTEP = QSTEP;
  r.CAQ = CAQ;
  r.CBQ = CBQ;
  r.CAAVE = mean_concentration(CAQ, QSTEP);
  r.CBAVE = mean_concentration(CBQ, QSTEP);
  return r;
}

/// A continued data set whose last two steps are those of the worked example
/// of the tail continuation: QCUM 90 and 100, QSTEP 10 in both, amounts of A
/// 2 and 1 (C0 = 0.2, C1 = 0.1 per bbl); B falls from 4 to 1. Step 1 holds
/// the peak.
inline DataSetResult continued_data_set() {
  DataSetResult d;
  d.number = 1;
  d.inputs.PARTK = 4;
  d.inputs.DT = 0.01f;
  d.complete = true;
  d.response = {response_step(1, 80, 80, 400, 300), response_step(2, 90, 10, 2, 4),
                response_step(3, 100, 10, 1, 1)};
  d.SUMA = 403;
  d.SUMQA = 32280;
  d.SUMB = 305;
  d.SUMQB = 24460;
  d.calculated_beta = 0.25f;
  d.continued_beta = 1.0f;
  d.QBARA = 90;
  d.QBARB = 45;
  return d;
}

}  // namespace swctt::test
