#pragma once

namespace swctt {

/// A layer's test as the dispersion-free relation sees it (docs/apparent-beta.md):
/// rates in bbl/day, times in days as the model runs them.
struct PlugFlowTest {
  double QINJ = 0, QPROD = 0;  ///< injection and production rate of the layer
  double TFLOW = 0;            ///< injection time
  double TINJ = 0;             ///< slug time, at most TFLOW
  double TSOAK = 0;            ///< soak time
  double RATEK = 0;            ///< hydrolysis rate of the ester in the water, 1/day
  double BETA = 0;             ///< the layer's BETA
};

/// The slug centre's flow time in and out, (TFLOW - TINJ / 2) (1 + QINJ / QPROD).
double slug_flow_time(const PlugFlowTest& test);

/// The calculated BETA of the test without dispersion (plug flow), for any
/// slug length and rate: the mean produced volumes of A and B weighted by the
/// ester's decay at RATEK / (1 + BETA). NaN when the rates are not positive
/// or no weight survives.
double plug_flow_beta(const PlugFlowTest& test);

/// Its thin-slug, small-rate limit: BETA (T + s/2) / (T + (1 + BETA/2) s),
/// T the soak time and s the slug's flow time in and out.
double thin_slug_beta(double beta, double T, double s);

}  // namespace swctt
