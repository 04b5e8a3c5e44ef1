/*
 * Samples the joint posterior of the free values and the uncertain inputs with an ensemble of
 * walkers. PosteriorDensity adds the inputs' log priors to each tracer's log likelihood, and
 * walker_start finds every walker a point where that density is not zero. sample_posterior sets up
 * the density, then the starts, then the chain, and summarises what is left after burn-in and
 * thinning. A point is one vector throughout, free values first and inputs after them, and the
 * names follow the same order.
 */
#include "fit/uncertainty/posterior.h"

#include <cmath>
#include <limits>
#include <memory>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/solving/refit.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "stats/random_draws.h"
#include "stats/residual_likelihood.h"

namespace swctt {

namespace {

// The logarithm of a zero density; isfinite tells it from a usable value.
constexpr double kZeroDensity = -std::numeric_limits<double>::infinity();
constexpr int kStartTries = 100;

// The log posterior density, with a model and a residual vector per walker.
class PosteriorDensity {
 public:
  // Parameters, misfit and inputs are kept by reference, so they must outlive this object.
  PosteriorDensity(const ParameterSet& parameters, const Misfit& misfit,
                   const std::vector<UncertainValue>& inputs, const PosteriorSettings& settings)
      : parameters_(parameters), misfit_(misfit), inputs_(inputs), stop_(settings.stop) {
    for (std::size_t w = 0; w < settings.walkers; ++w) {
      // Many walkers take a while to set up: a stop need not wait for it.
      check_stop(stop_);
      models_.push_back(std::make_unique<ForwardModel>());
      residuals_.emplace_back(misfit.size());
    }
    for (const Tracer tracer : kMeasuredTracers) {
      if (!misfit.uses(tracer)) continue;
      TracerTerm term{tracer, 0, std::nullopt};
      // The comparison adds 1 for each residual of this tracer and 0 for the others.
      for (std::size_t i = 0; i < misfit.size(); ++i) term.count += misfit.tracer(i) == tracer;
      if (const std::optional<double>& sd = settings.sd(tracer)) {
        // The residuals carry the tracer's weight, so the SD must as well: a weight of 0.5 and an
        // SD of 4 give 2.
        term.scaled_sd = misfit.weights().of(tracer) * *sd;
      }
      terms_.push_back(term);
    }
  }

  double operator()(std::size_t walker, const std::vector<double>& theta) const {
    // A step of many walkers runs a model for each: the stop is checked at
    // every one, not only between steps.
    check_stop(stop_);
    const std::size_t p = parameters_.size();
    const std::vector<FreeParameter>& free = parameters_.parameters();
    for (std::size_t j = 0; j < p; ++j) {
      // The negated test also turns away NaN. Bounds are checked before the model runs, so a point
      // outside them costs no forward run.
      if (!(theta[j] >= free[j].lower && theta[j] <= free[j].upper)) return kZeroDensity;
    }
    double log_p = 0;
    // The inputs are the tail of theta, from index p on.
    std::vector<double> values(theta.begin() + static_cast<std::ptrdiff_t>(p), theta.end());
    for (std::size_t k = 0; k < inputs_.size(); ++k) log_p += log_prior(inputs_[k], values[k]);
    // An input its prior rules out ends the evaluation before the model runs.
    if (!std::isfinite(log_p)) return kZeroDensity;
    std::vector<double>& r = residuals_[walker];
    // The residuals as the fit has them (a problem of this point alone).
    std::optional<ParameterSet> drawn;
    // Inputs change the deck, so a parameter set on the changed base is needed; without inputs the
    // shared one serves.
    if (!inputs_.empty()) {
      drawn = parameters_.with_base(with_uncertain_values(parameters_.base(), inputs_, values));
    }
    FitProblem problem(drawn ? *drawn : parameters_, misfit_, *models_[walker]);
    if (!problem.residuals(theta.data(), r.data())) return kZeroDensity;
    for (const TracerTerm& term : terms_) {
      double rss = 0;
      for (std::size_t i = 0; i < r.size(); ++i) {
        if (misfit_.tracer(i) == term.tracer) rss += r[i] * r[i];
      }
      // A sum of 0 is turned away like an infinite or NaN one, so the likelihoods below get only
      // finite, positive sums.
      if (!std::isfinite(rss) || !(rss > 0)) return kZeroDensity;
      // A given SD enters the likelihood directly; without one, the form for an unknown SD is
      // used. Tracers are independent terms, so their logarithms add.
      log_p += term.scaled_sd ? log_likelihood_given_sd(rss, term.count, *term.scaled_sd)
                              : log_likelihood_unknown_sd(rss, term.count);
    }
    return log_p;
  }

  // Lends the walker's own model to the refit in walker_start, which finishes before the same
  // walker's density is evaluated.
  ForwardModel& model(std::size_t walker) const { return *models_[walker]; }

 private:
  struct TracerTerm {
    Tracer tracer;
    std::size_t count;
    std::optional<double> scaled_sd;  ///< in the units of the scaled residuals
  };

  const ParameterSet& parameters_;
  const Misfit& misfit_;
  const std::vector<UncertainValue>& inputs_;
  const StopSignal* stop_;
  std::vector<TracerTerm> terms_;
  // One per walker: the sampler evaluates different walkers at once, never
  // one walker twice at once.
  std::vector<std::unique_ptr<ForwardModel>> models_;
  // Mutable because the const call operator writes here; a walker's vector is scratch space that
  // its next evaluation overwrites.
  mutable std::vector<std::vector<double>> residuals_;
};

// Walker w's start: inputs from their priors, the free values fitted to
// them and spread by their standard errors, until the density is not 0.
std::vector<double> walker_start(std::size_t w, const PosteriorDensity& density,
                                 const ParameterSet& parameters, const Misfit& misfit,
                                 const FitResult& best, const std::vector<UncertainValue>& inputs,
                                 const PosteriorSettings& settings) {
  // One stream serves all tries of a walker, so a retry draws new numbers, and no walker's start
  // depends on how many tries another needed.
  RandomStream random(settings.seed, DrawStream::kWalkerStart, w);
  for (int attempt = 0; attempt < kStartTries; ++attempt) {
    check_stop(settings.stop);
    std::vector<double> values;
    for (const UncertainValue& input : inputs)
      values.push_back(draw_uncertain_value(input, random));
    // The walkers spread over the optima: the best fit's and the others'.
    const std::size_t optimum = w % (1 + settings.optima.size());
    const std::vector<double>& centre = optimum == 0 ? best.x : settings.optima[optimum - 1];
    std::vector<double> x = centre;
    // Without inputs the deck is the one already fitted, so the optimum itself is the centre and
    // no refit is needed.
    if (!inputs.empty()) {
      try {
        const ParameterSet drawn =
            parameters.with_base(with_uncertain_values(parameters.base(), inputs, values));
        x = refit(drawn, misfit, centre, density.model(w), settings.max_iterations).x;
      } catch (const Error&) {
        // A refit that throws uses up one try; the next one draws new inputs.
        continue;
      }
    }
    std::vector<double> theta;
    for (std::size_t j = 0; j < x.size(); ++j) {
      const FittedValue& v = best.values[j];
      // Without a positive standard error the spread is a thousandth of the value: 0.02 for 20.
      // The floor of 0.01 gives 1e-5 at 0, so walkers do not all start on one point.
      const double spread = v.standard_error && *v.standard_error > 0
                                ? *v.standard_error
                                : 1e-3 * std::max(std::abs(x[j]), 0.01);
      theta.push_back(random.normal(x[j], spread));
    }
    // Inputs go last, where the density looks for them.
    theta.insert(theta.end(), values.begin(), values.end());
    // The normal spread may cross a bound; the density is then zero and another try follows.
    if (std::isfinite(density(w, theta))) return theta;
  }
  throw Error("the posterior's walker " + std::to_string(w + 1) + " found no start in " +
              std::to_string(kStartTries) + " tries where the model runs and the priors allow");
}

}  // namespace

PosteriorResult sample_posterior(const ParameterSet& parameters, const Misfit& misfit,
                                 const FitResult& best, const std::vector<UncertainValue>& inputs,
                                 const PosteriorSettings& settings) {
  PosteriorResult result;
  for (const FreeParameter& p : parameters.parameters()) result.names.push_back(p.name);
  for (const UncertainValue& input : inputs) result.names.push_back(input.name);
  result.walkers = settings.walkers;
  result.steps = settings.steps;
  for (const Tracer tracer : kMeasuredTracers) {
    // An empty SD is recorded too, and marks a tracer whose SD was not given.
    if (misfit.uses(tracer)) result.residual_sd.emplace_back(tracer, settings.sd(tracer));
  }

  const PosteriorDensity density(parameters, misfit, inputs, settings);
  std::vector<std::vector<double>> start(settings.walkers);
  // Each walker fills its own slot and uses its own model, so the starts can be found in parallel.
  for_each_index(settings.pool, settings.walkers, [&](std::size_t w) {
    start[w] = walker_start(w, density, parameters, misfit, best, inputs, settings);
  });

  EnsembleSettings sampler;
  sampler.steps = settings.steps;
  sampler.seed = settings.seed;
  sampler.pool = settings.pool;
  // The stop is checked before the caller's progress function, which may be empty.
  sampler.progress = [&](std::size_t done) {
    check_stop(settings.stop);
    if (settings.progress) settings.progress(done);
  };
  result.chain = run_ensemble(
      [&](std::size_t w, const std::vector<double>& theta) { return density(w, theta); }, start,
      sampler);
  result.diagnostics = diagnose_chain(result.chain, result.names);
  for (std::size_t j = 0; j < result.names.size(); ++j) {
    // Every name is cut with the same burn-in and thinning, so the summaries describe the same
    // kept part of the chain.
    const std::vector<double> kept =
        result.chain.pooled(j, result.diagnostics.burn_in, result.diagnostics.thin);
    result.kept = kept.size();
    result.summaries.push_back(summarize(kept));
  }
  return result;
}

}  // namespace swctt
