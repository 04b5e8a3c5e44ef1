#include "check/plug_flow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace swctt {

namespace {

constexpr int kNodes = 24;

// Gauss-Legendre nodes and weights on [-1, 1]: the roots of P_24 by Newton's
// method from the usual cosine guesses.
struct GaussLegendre {
  std::array<double, kNodes> x{}, w{};

  GaussLegendre() {
    for (int i = 0; i < kNodes; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / (kNodes + 0.5));
      double derivative = 1;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1, p1 = z;
        for (int k = 2; k <= kNodes; ++k) {
          const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = kNodes * (z * p1 - p0) / (z * z - 1);
        const double step = p1 / derivative;
        z -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * derivative * derivative);
    }
  }
};

// The integral of f over [a, b] (0 when b <= a).
template <class F>
double integrate(double a, double b, const F& f) {
  static const GaussLegendre rule;
  if (!(b > a)) return 0;
  const double half = (b - a) / 2, middle = (a + b) / 2;
  double sum = 0;
  for (int i = 0; i < kNodes; ++i) sum += rule.w[i] * f(middle + half * rule.x[i]);
  return sum * half;
}

// The mean of f over the slug's injection times u in [0, TINJ]; its value at
// u = 0 for a slug of no length.
template <class F>
double over_slug(double TINJ, const F& f) {
  return TINJ > 0 ? integrate(0, TINJ, f) / TINJ : f(0.0);
}

// The integral of e^(-mu t) over [0, T], T for mu = 0.
double decayed_time(double mu, double T) { return mu > 0 ? -std::expm1(-mu * T) / mu : T; }

}  // namespace

double slug_flow_time(const PlugFlowTest& t) {
  return (t.TFLOW - t.TINJ / 2) * (1 + t.QINJ / t.QPROD);
}

double plug_flow_beta(const PlugFlowTest& t) {
  if (!(t.QINJ > 0) || !(t.QPROD > 0) || !(1 + t.BETA > 0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double retardation = 1 + t.BETA;
  const double mu = t.RATEK / retardation;
  const double tf = t.TFLOW, T = t.TSOAK;
  // The element injected at u: the volume it is pushed in by, and the time
  // it takes to come back.
  const auto W = [&](double u) { return t.QINJ * (tf - u); };
  const auto t_out = [&](double u) { return W(u) / t.QPROD; };

  // A: each element comes back at its volume W, weighted by the ester left
  // of it (the factor e^(-mu T) common to all is left out).
  const auto a_weight = [&](double u) { return std::exp(-mu * (tf - u + t_out(u))); };
  const double a0 = over_slug(t.TINJ, a_weight);
  const double a1 = over_slug(t.TINJ, [&](double u) { return W(u) * a_weight(u); });

  // B made by the element at each time, with the volume V at which it comes
  // back: injection, soak (V constant), production.
  const auto b_sums = [&](double u, bool moment) {
    const double t_in = tf - u;
    const auto decay = [&](double elapsed) { return std::exp(-mu * elapsed); };
    double sum = integrate(0, t_in, [&](double tau) {
      const double V = t.QINJ * tau / retardation + t.QINJ * (t_in - tau);
      return decay(tau) * (moment ? V : 1.0);
    });
    sum += decay(t_in) * decayed_time(mu, T) * (moment ? W(u) / retardation : 1.0);
    sum += integrate(0, t_out(u), [&](double tau) {
      const double V = W(u) / retardation + t.QPROD * tau * t.BETA / retardation;
      return decay(t_in + T + tau) * (moment ? V : 1.0);
    });
    return sum;
  };
  const double b0 = over_slug(t.TINJ, [&](double u) { return b_sums(u, false); });
  const double b_moment = over_slug(t.TINJ, [&](double u) { return b_sums(u, true); });
  return (a1 / a0) / (b_moment / b0) - 1;
}

namespace {

// A test of periods as the relation walks it: each period's start (days)
// and the net volume injected by then (bbl), with production carried on
// at the last producing rate past the end.
class ScheduledTest {
 public:
  explicit ScheduledTest(const std::vector<PlugFlowPeriod>& periods) : periods_(periods) {
    double t = 0, n = 0;
    for (std::size_t k = 0; k < periods.size(); ++k) {
      const PlugFlowPeriod& p = periods[k];
      if (p.rate < 0 && !production_) production_ = k;
      if (production_ && p.rate > 0) sound_ = false;
      if (p.rate < 0) last_rate_ = p.rate;
      start_.push_back(t);
      net_.push_back(n);
      t += p.days;
      n += p.rate * p.days;
    }
    start_.push_back(t);
    net_.push_back(n);
    slug_ = std::any_of(periods.begin(), periods.end(),
                        [](const PlugFlowPeriod& p) { return p.slug && p.rate > 0; });
    sound_ = sound_ && production_ && slug_;
  }

  bool sound() const { return sound_; }
  std::size_t size() const { return periods_.size(); }
  const PlugFlowPeriod& period(std::size_t k) const { return periods_[k]; }
  double start(std::size_t k) const { return start_[k]; }
  double production_start() const { return start_[*production_]; }

  // The net volume injected by time t.
  double net(double t) const {
    std::size_t k = 0;
    while (k + 1 < periods_.size() && t >= start_[k + 1]) ++k;
    if (t >= start_.back()) return net_.back() + last_rate_ * (t - start_.back());
    return net_[k] + periods_[k].rate * (t - start_[k]);
  }

  // The first time the produced volume reaches `volume`.
  double produced_by(double volume) const {
    const double top = net_[*production_];
    for (std::size_t k = *production_; k < periods_.size(); ++k) {
      const double produced_after = top - net_[k + 1];
      if (periods_[k].rate < 0 && produced_after >= volume) {
        return start_[k] + (top - volume - net_[k]) / periods_[k].rate;
      }
    }
    return start_.back() + (top - volume - net_.back()) / last_rate_;
  }

 private:
  std::vector<PlugFlowPeriod> periods_;
  std::vector<double> start_, net_;
  std::optional<std::size_t> production_;
  double last_rate_ = 0;
  bool slug_ = false, sound_ = true;
};

// The sum over the slug of f(u) q(u) du, u the injection time of an element.
template <class F>
double over_scheduled_slug(const ScheduledTest& test, const F& f) {
  double sum = 0;
  for (std::size_t k = 0; k < test.size(); ++k) {
    const PlugFlowPeriod& p = test.period(k);
    if (!p.slug || !(p.rate > 0)) continue;
    sum += p.rate * integrate(test.start(k), test.start(k) + p.days, f);
  }
  return sum;
}

}  // namespace

double scheduled_plug_flow_beta(const std::vector<PlugFlowPeriod>& periods, double RATEK,
                                double BETA) {
  const ScheduledTest test(periods);
  if (!test.sound() || !(1 + BETA > 0)) return std::numeric_limits<double>::quiet_NaN();
  const double retardation = 1 + BETA, mu = RATEK / retardation;
  const double top = test.net(test.production_start());
  // The element injected at u comes back when the produced volume is W(u).
  const auto W = [&](double u) { return top - test.net(u); };
  const auto back = [&](double u) { return test.produced_by(W(u)); };
  const auto a_weight = [&](double u) { return std::exp(-mu * (back(u) - u)); };
  const double a0 = over_scheduled_slug(test, a_weight);
  const double a1 = over_scheduled_slug(test, [&](double u) { return W(u) * a_weight(u); });
  // B formed from the element u at tau, over each period's part of [u, back(u)].
  const auto b_sums = [&](double u, bool moment) {
    const double end = back(u);
    const auto formed = [&](double tau) {
      const double V = W(u) - (test.net(tau) - test.net(u)) * BETA / retardation;
      return std::exp(-mu * (tau - u)) * (moment ? V : 1.0);
    };
    double sum = 0, from = u;
    for (std::size_t k = 0; k <= test.size() && from < end; ++k) {
      const double to = k < test.size() ? std::min(end, test.start(k + 1)) : end;
      if (to > from) {
        sum += integrate(from, to, formed);
        from = to;
      }
    }
    return sum;
  };
  const double b0 = over_scheduled_slug(test, [&](double u) { return b_sums(u, false); });
  const double b1 = over_scheduled_slug(test, [&](double u) { return b_sums(u, true); });
  return (a1 / a0) / (b1 / b0) - 1;
}

double ester_left_at_production(const std::vector<PlugFlowPeriod>& periods, double RATEK,
                                double BETA) {
  const ScheduledTest test(periods);
  if (!test.sound() || !(1 + BETA > 0)) return std::numeric_limits<double>::quiet_NaN();
  const double mu = RATEK / (1 + BETA), tp = test.production_start();
  const double left = over_scheduled_slug(test, [&](double u) { return std::exp(-mu * (tp - u)); });
  return left / over_scheduled_slug(test, [](double) { return 1.0; });
}

double thin_slug_beta(double beta, double T, double s) {
  return beta * (T + s / 2) / (T + (1 + beta / 2) * s);
}

}  // namespace swctt
