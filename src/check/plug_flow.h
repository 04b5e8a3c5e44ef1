#pragma once

#include <vector>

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

/// One period of a layer's test as it was run: its length (days), the
/// layer's rate (bbl/day: positive injects, negative produces, 0 shut in)
/// and whether the injected water carries the ester.
struct PlugFlowPeriod {
  double days = 0;
  double rate = 0;
  bool slug = false;
};

/// The calculated BETA of a test run as `periods` say, without dispersion:
/// the ester's elements return when the produced volume reaches the volume
/// injected after them; B formed at time t, when the net volume injected
/// since its element went in is N, returns at that volume less N BETA /
/// (1 + BETA); A decays at RATEK / (1 + BETA) all the while (stops
/// included), and the moments are over the produced volume. Production
/// goes on at the last producing rate until everything is back. NaN when
/// no period carries the ester, nothing is produced, water is injected
/// after production began, or 1 + BETA is not positive.
double scheduled_plug_flow_beta(const std::vector<PlugFlowPeriod>& periods, double RATEK,
                                double BETA);

/// The share of the injected ester still ester (in the water or the oil)
/// when production begins: the mean over the slug of e^(-RATEK t / (1 +
/// BETA)), t the time from its element's injection. NaN as
/// scheduled_plug_flow_beta().
double ester_left_at_production(const std::vector<PlugFlowPeriod>& periods, double RATEK,
                                double BETA);

}  // namespace swctt
