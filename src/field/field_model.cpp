/*
 * Simulates a tracer test layer by layer and adds the layers' produced amounts into the field's
 * response. run_field_model calls run_field_layer for each layer, which sizes a grid, picks a
 * radial or an areal motion and takes it through the schedule's periods in order, the motion
 * holding the tracers from one period to the next. Both functions take their steps from
 * response_step_times, so an index means the same step in each layer's arrays. compute_betas runs
 * last, on the finished response; well_concentrations reads the stored samples afterwards.
 */
#include "field/field_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "field/areal_motion.h"
#include "field/field_beta.h"
#include "field/layer_motion.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr double kCubicFeetPerBarrel = 5.614583333333333;  // 42 US gallons of 231 in3
constexpr double kFieldTwoPi = 6.283185307179586;

// The layer's water rate in a period, ft3/day: FFLOW shares the injection,
// FPROD the production.
double layer_rate(const SchedulePeriod& p, const LayerInputs& layer) {
  // The rate's sign is kept: positive injects, negative produces.
  const double share = p.rate > 0 ? layer.FFLOW : layer.FPROD;
  return p.rate * share * kCubicFeetPerBarrel;
}

// The grid of a layer: past the farthest the injected water reaches, by
// `spreads` standard deviations of the bank's dispersive spread there (the
// spread of an injection in radial flow, sigma_v^2 = 2 alpha G^2 (R^3 -
// RW^3) / 3) and 5 % more.
// The most water (ft3) the layer holds from the well during the test.
double water_reach(const Schedule& schedule, const LayerInputs& layer) {
  // The reach is the peak of the running sum, not its end: +100, -40, +20 ft3 gives 100. It stays
  // 0 when the sum never rises above 0.
  double water = 0, reach = 0;
  for (const SchedulePeriod& p : schedule.periods) {
    water += layer_rate(p, layer) * p.days;
    reach = std::max(reach, water);
  }
  return reach;
}

LayerGeometry layer_geometry(const DeckValues& deck, const LayerInputs& layer) {
  return {deck.data_set.RW, kFieldTwoPi * layer.H * layer.POR * (1 - double(layer.SOR))};
}

VolumeGrid layer_grid(const Schedule& schedule, const LayerInputs& layer,
                      const LayerGeometry& geometry, double dispersivity,
                      const FieldSettings& settings, std::size_t number) {
  const double reach = water_reach(schedule, layer);
  // Negated so that a NaN reach is refused too.
  if (!(reach > 0)) {
    throw Error("schedule " + schedule.name + ": no water is injected into layer " +
                std::to_string(number) + " (FFLOW " + std::to_string(layer.FFLOW) + ")");
  }
  const double R = geometry.radius(reach);
  const double spread =
      geometry.G *
      std::sqrt(2 * dispersivity * (R * R * R - geometry.RW * geometry.RW * geometry.RW) / 3);
  double extent = 1.05 * reach + settings.spreads * spread;
  // A drift carries the bank farther: the grid reaches past the farthest it
  // could be carried, with the same margin.
  double carried = 0;
  // Speeds are added whatever their directions, so this is the length of the path and bounds the
  // net displacement from above.
  for (const SchedulePeriod& p : schedule.periods) carried += p.drift * p.days;
  if (carried > 0) {
    // The drift is a distance and the extent a volume, so the extent is turned into a radius,
    // lengthened, and turned back with V = G / 2 (r^2 - RW^2).
    const double outer = geometry.radius(extent) + 1.05 * carried;
    extent = geometry.G / 2 * (outer * outer - geometry.RW * geometry.RW);
  }
  return {settings.cells, extent / settings.cells};
}

// Works on a copy: the running totals hold flows only, and the amounts in place are read afresh
// from the motion each time.
FieldBalance balance_now(const FieldBalance& totals, const LayerMotion& motion) {
  FieldBalance b = totals;
  b.in_place_A = motion.amount_A();
  b.in_place_B = motion.amount_B();
  b.in_place_C = motion.amount_C();
  return b;
}

void add_flows(FieldBalance& totals, const StepFlows& f) {
  totals.injected_A += f.injected_A;
  totals.injected_C += f.injected_C;
  totals.produced_A += f.produced_A;
  totals.produced_B += f.produced_B;
  totals.produced_C += f.produced_C;
  totals.outer_A += f.outer_A;
  totals.outer_B += f.outer_B;
  totals.outer_C += f.outer_C;
}

}  // namespace

std::vector<ResponseStepTime> response_step_times(const Schedule& schedule, double step) {
  if (!(step > 0)) throw Error("the field model's production step must be positive days");
  std::vector<ResponseStepTime> times;
  double clock = 0;
  for (std::size_t i = schedule.production_start(); i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    if (p.rate < 0) {
      const double n = std::max(1.0, std::round(p.days / step));
      for (double k = 0; k < n; ++k) times.push_back({i, clock + p.days * k / n, p.days / n});
    }
    clock += p.days;
  }
  return times;
}

FieldLayerResult run_field_layer(const DeckValues& deck, std::size_t index,
                                 const Schedule& schedule, const FieldSettings& settings) {
  const DataSetInputs& d = deck.data_set;
  const LayerInputs& layer = deck.layers[index];
  FieldLayerResult result;
  result.inputs = layer;
  result.dispersivity = layer_dispersivity(schedule, index, deck.layers.size(), layer.XLMIX);
  const double SOR = layer.SOR;
  // With PARTK = 4 and SOR = 0.2 this is 0.8 / 0.8 = 1, a retardation of 2; field_sor inverts it,
  // 1 / (4 + 1) = 0.2.
  result.BETA = double(d.PARTK) * SOR / (1 - SOR);
  const LayerGeometry geometry = layer_geometry(deck, layer);
  result.grid = layer_grid(schedule, layer, geometry, result.dispersivity, settings, index + 1);
  TransportOperator op(geometry, result.grid, 1 + result.BETA, layer.RATEK, result.dispersivity);
  std::unique_ptr<LayerMotion> motion;
  if (schedule.has_drift) {
    motion = std::make_unique<ArealMotion>(op, geometry, schedule, settings, 1 + result.BETA,
                                           layer.RATEK);
  } else {
    motion = std::make_unique<RadialMotion>(op);
  }
  // The cover tracer takes the concentration CINJ unless the schedule sets its own, and is still
  // injected when cover_tracer_only sets A to 0.
  const Inlet slug_inlet{settings.cover_tracer_only ? 0.0 : double(d.CINJ),
                         schedule.cover_concentration.value_or(d.CINJ)};

  const std::vector<ResponseStepTime> steps =
      response_step_times(schedule, settings.production_step);
  // Sized for the whole response and zeroed, so that steps in which the layer gives nothing add 0
  // to the field's sums.
  for (std::vector<double>* v : {&result.CAQ, &result.CBQ, &result.CCQ, &result.QSTEP}) {
    v->assign(steps.size(), 0.0);
  }
  const std::size_t start = schedule.production_start();
  double clock = 0;  // days since the production start (negative before it)
  // Two periods of 2 and 1 days before production start the clock at -3, so it reaches 0 at the
  // production start.
  for (std::size_t i = 0; i < start; ++i) clock -= schedule.periods[i].days;

  // Moves the layer on through `count` response steps of `days` each at the
  // period's rate (the period's whole length when it does not produce), in
  // one run of transport steps so that the dispersion's half steps between
  // them are taken as one; `each_step(index, flows)` gets each response
  // step's produced amounts.
  FieldBalance totals;
  const auto advance = [&](const SchedulePeriod& p, std::size_t period, double from, double days,
                           std::size_t count, const auto& each_step) {
    const double Q = layer_rate(p, layer);
    if (Q == 0) {
      StepFlows lost;
      motion->shut_in(period, days, lost);
      add_flows(totals, lost);
      return;
    }
    const Inlet inlet{p.carries_A ? slug_inlet.A : 0.0, p.carries_C ? slug_inlet.C : 0.0};
    // The Courant limit as a step count: water crossing 12.3 cells in a response step at a Courant
    // number of 0.5 gives 24.6, so 25 transport steps. Dividing each response step evenly makes
    // its end fall on a transport step's end.
    const double moved = std::abs(Q) * days / (settings.courant * result.grid.dv);
    // A count within rounding of a whole number is that number.
    const int substeps = std::max(1, static_cast<int>(std::ceil(moved * (1 - 1e-12))));
    const double dt = days / substeps;
    const int total = substeps * static_cast<int>(count);
    if (Q < 0) result.well.reserve(result.well.size() + static_cast<std::size_t>(total));
    int k = 0;
    StepFlows sum;
    motion->flow(period, Q, dt, total, inlet, [&](const StepFlows& f) {
      add_flows(totals, f);
      sum.produced_A += f.produced_A;
      sum.produced_B += f.produced_B;
      sum.produced_C += f.produced_C;
      if (Q < 0) {
        // The sample is timed at the middle of its transport step, so it must be stored before k
        // is incremented below.
        result.well.push_back({period, from + (k + 0.5) * dt, f.well_A, f.well_B, f.well_C});
      }
      // k runs on through the whole period: with 3 substeps, the calls that bring it to 3, 6 and 9
      // close response steps 0, 1 and 2. The sum is then cleared for the next one.
      if (++k % substeps == 0) {
        each_step(static_cast<std::size_t>(k / substeps - 1), sum);
        sum = StepFlows{};
      }
    });
  };

  std::size_t step = 0;
  for (std::size_t i = 0; i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    if (p.rate < 0) {
      // A producing period, response step by response step (they are of
      // one length).
      const std::size_t first = step;
      while (step < steps.size() && steps[step].period == i) ++step;
      advance(p, i, steps[first].start, steps[first].length, step - first,
              [&](std::size_t k, const StepFlows& f) {
                const std::size_t s = first + k;
                result.CAQ[s] = f.produced_A;
                result.CBQ[s] = f.produced_B;
                result.CCQ[s] = f.produced_C;
                // In barrels and positive, while the amounts are concentration x ft3: a rate of
                // -500 with FPROD 0.4 over 0.5 days gives 100.
                result.QSTEP[s] = -p.rate * layer.FPROD * steps[s].length;
              });
    } else {
      advance(p, i, clock, p.days, 1, [](std::size_t, const StepFlows&) {});
    }
    clock += p.days;
    result.balances.push_back(balance_now(totals, *motion));
  }
  return result;
}

FieldResult run_field_model(const DeckValues& deck, const Schedule& schedule,
                            const FieldSettings& settings) {
  // The range test is negated so that a NaN Courant number is refused as well.
  if (settings.cells < 2 || !(settings.courant > 0 && settings.courant <= 1)) {
    throw Error("the field model needs at least 2 cells and a Courant number in (0, 1]");
  }
  FieldResult r;
  r.inputs = deck.data_set;
  r.cover_concentration = schedule.cover_concentration.value_or(deck.data_set.CINJ);
  if (schedule.has_drift) {
    r.sectors = settings.sectors;
    r.subdivision = settings.subdivision;
  }
  double clock = 0;
  for (std::size_t i = schedule.production_start(); i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    // These windows are on the same clock as the response steps and the well samples, which lets
    // well_concentrations compare times directly.
    if (p.rate < 0) r.producing.push_back({i, clock, clock + p.days});
    clock += p.days;
  }
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    r.layers.push_back(run_field_layer(deck, i, schedule, settings));
  }
  // The same arguments as in run_field_layer, so step k here is entry k of each layer's arrays.
  const std::vector<ResponseStepTime> steps =
      response_step_times(schedule, settings.production_step);
  double QCUM = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    FieldStep s;
    s.step = static_cast<int>(k + 1);
    s.TIME = steps[k].start + steps[k].length;
    for (const FieldLayerResult& layer : r.layers) {
      s.QSTEP += layer.QSTEP[k];
      s.CAQ += layer.CAQ[k];
      s.CBQ += layer.CBQ[k];
      s.CCQ += layer.CCQ[k];
    }
    QCUM += s.QSTEP;
    // The cumulative volume at the step's end, by which compute_betas weights the step's amounts.
    s.QCUM = QCUM;
    if (s.QSTEP > 0) {
      // Barrels become ft3 here because the amounts are concentration x ft3; the quotient is the
      // flow-weighted mean concentration over the step.
      const double water = s.QSTEP * kCubicFeetPerBarrel;
      s.CAAVE = s.CAQ / water;
      s.CBAVE = s.CBQ / water;
      s.CCAVE = s.CCQ / water;
    }
    r.response.push_back(s);
  }
  compute_betas(r);
  return r;
}

// Gives the net drift distance and the radius the injected water would reach without drift.
// Displacements add as vectors here: 10 ft one way and 10 ft back give 0, where the grid's margin
// counts 20.
DriftReach drift_reach(const DeckValues& deck, std::size_t index, const Schedule& schedule) {
  const LayerInputs& layer = deck.layers.at(index);
  double x = 0, y = 0;
  for (const SchedulePeriod& p : schedule.periods) {
    const double turn = p.drift_direction * kFieldTwoPi / 360;
    x += p.drift * p.days * std::cos(turn);
    y += p.drift * p.days * std::sin(turn);
  }
  return {std::hypot(x, y), layer_geometry(deck, layer).radius(water_reach(schedule, layer))};
}

LostShares lost_shares(const FieldBalance& b) {
  const auto share = [](double lost, double injected) {
    return injected > 0 ? lost / injected : 0.0;
  };
  // B forms from A, so B lost beyond the grid is counted against the A injected.
  return {share(b.outer_C, b.injected_C), share(b.outer_A + b.outer_B, b.injected_A)};
}

namespace {

// A layer's produced water at `TIME` in the producing period `period`,
// between its samples (the first or last beyond them); none when the layer
// produced nothing in it.
std::optional<WellConcentrations> layer_at(const FieldLayerResult& layer, std::size_t period,
                                           double TIME) {
  // Samples are stored period by period in rising time, so a period's samples are one contiguous,
  // sorted run, which the binary search below relies on.
  const auto first = std::find_if(layer.well.begin(), layer.well.end(),
                                  [&](const WellSample& s) { return s.period == period; });
  const auto last = std::find_if(first, layer.well.end(),
                                 [&](const WellSample& s) { return s.period != period; });
  if (first == last) return std::nullopt;
  const auto after =
      std::lower_bound(first, last, TIME, [](const WellSample& s, double t) { return s.TIME < t; });
  const auto sample = [](const WellSample& s) { return WellConcentrations{s.A, s.B, s.C}; };
  if (after == last) return sample(*std::prev(last));
  // Must come before the interpolation, which reads the sample preceding this one.
  if (after == first) return sample(*first);
  const WellSample& a = *std::prev(after);
  const double f = (TIME - a.TIME) / (after->TIME - a.TIME);
  return WellConcentrations{a.A + f * (after->A - a.A), a.B + f * (after->B - a.B),
                            a.C + f * (after->C - a.C)};
}

}  // namespace

std::optional<WellConcentrations> well_concentrations(const FieldResult& result, double TIME) {
  const auto window =
      std::find_if(result.producing.begin(), result.producing.end(),
                   [&](const ProducingWindow& w) { return w.start <= TIME && TIME <= w.end; });
  if (window == result.producing.end()) return std::nullopt;
  double weight = 0;
  WellConcentrations sum;
  for (const FieldLayerResult& layer : result.layers) {
    const std::optional<WellConcentrations> c = layer_at(layer, window->period, TIME);
    if (!c) continue;
    const double share = layer.inputs.FPROD;
    // Only layers with samples in the period count, and dividing by their summed shares
    // renormalises the mean: FPROD of 0.6 and 0.2 weigh as 0.75 and 0.25.
    weight += share;
    sum.A += share * c->A;
    sum.B += share * c->B;
    sum.C += share * c->C;
  }
  if (weight == 0) return std::nullopt;
  return WellConcentrations{sum.A / weight, sum.B / weight, sum.C / weight};
}

}  // namespace swctt
