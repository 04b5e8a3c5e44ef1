/*
 * Turns the uncertainty options into a checked request, then runs what it asks for on a finished
 * fit: profile intervals, Monte Carlo loops and a posterior sample, in that order.
 * uncertainty_request resolves the inputs, fills in defaults and refuses oversized runs before any
 * model is run. assess_uncertainty gathers everything in one UncertaintyResult; an unusable fit or
 * a loop with too many failed draws ends it early, with the reason in `skipped` and the earlier
 * parts kept. When it is given a block of draws it leaves out the profiles and returns once those
 * draws are made.
 */
#include "fit/uncertainty/uncertainty.h"

#include <algorithm>

#include <cmath>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/uncertainty/ensemble.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/progress.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;
// Even, as the sampler needs, and enough for up to 16 sampled values. With more than that the
// default is refused and the number of walkers must be given.
constexpr std::size_t kDefaultWalkers = 32;
constexpr std::size_t kDefaultSteps = 3000;

// The joint name of the loop that varies everything, such as "data noise, PARTK, H"; source_labels
// gives the same names one by one.
std::string sources_label(const UncertaintyRequest& request) {
  std::string label;
  if (request.bootstrap) label = "data noise";
  for (const UncertainValue& input : request.inputs) {
    label += (label.empty() ? "" : ", ") + input.name;
  }
  return label;
}

// The memory a count may make a run take: the chain's, the draws'.
constexpr std::size_t kMostBytes = std::size_t{1} << 30;

// `bytes` is a double so that a product too large for an integer can still be compared and
// printed. The size is shown in units of 1e9 bytes, the limit in units of 2^30.
[[noreturn]] void refuse_memory(const std::string& option, const std::string& what, double bytes) {
  throw Error(option + ": " + what + " would take " + significant_text(bytes / 1e9, 3) +
                  " GB, more than the " + std::to_string(kMostBytes >> 30) + " GiB a run may hold",
              kUsage);
}

// Refuses counts whose memory no run can hold, before any of it is taken.
// The sources of uncertainty, each alone: the data noise, then every input.
std::vector<std::string> source_labels(const UncertaintyRequest& request) {
  // The order, data noise first and then the inputs as given, is the one in which loops_of lists
  // the single-source loops, so labels and loops can be matched by position.
  std::vector<std::string> labels;
  if (request.bootstrap) labels.push_back("data noise");
  for (const UncertainValue& input : request.inputs) labels.push_back(input.name);
  return labels;
}

// The Monte Carlo loops: every source at once, then each alone when there
// are several.
std::vector<DrawSources> loops_of(const UncertaintyRequest& request) {
  // The first loop varies everything and the rest one source each. Data noise with PARTK and H
  // gives four loops; a single source gives just one, since varying everything is then the same as
  // varying it alone. Draws handed in from outside are matched to loops by position, so the order
  // must stay fixed.
  std::vector<DrawSources> loops;
  loops.push_back(
      {sources_label(request), request.bootstrap, std::vector<bool>(request.inputs.size(), true)});
  if (source_labels(request).size() > 1) {
    if (request.bootstrap) {
      loops.push_back({"data noise", true, std::vector<bool>(request.inputs.size(), false)});
    }
    for (std::size_t k = 0; k < request.inputs.size(); ++k) {
      DrawSources alone{request.inputs[k].name, false,
                        std::vector<bool>(request.inputs.size(), false)};
      // The other flags stay false, which holds those inputs at the base deck's values in this
      // loop.
      alone.inputs[k] = true;
      loops.push_back(alone);
    }
  }
  return loops;
}

// Loop l of the draws given, which must be all of its draws.
std::vector<EnsembleDraw> given_loop(const std::vector<std::vector<EnsembleDraw>>& given,
                                     std::size_t l, std::size_t draws) {
  // The index is not checked here: assess_uncertainty has already compared the number of loops. A
  // loop of the wrong length would give percentiles and failure rates of another sample size than
  // the one requested.
  if (given[l].size() != draws) {
    throw Error("loop " + std::to_string(l + 1) + " of the draws given has " +
                std::to_string(given[l].size()) + " draws, not " + std::to_string(draws));
  }
  return given[l];
}

// Estimates the memory of the chain, the walkers' models and the draws, and holds each to the
// limit separately, not their sum. Needs the walkers, steps and draws of the request to be filled
// in already.
void check_memory(const UncertaintyRequest& request, std::size_t sampled, std::size_t fitted,
                  const UncertaintySpec& spec) {
  if (request.posterior) {
    // The chain keeps every walker's values and density at every step.
    const double bytes = static_cast<double>(request.walkers) * static_cast<double>(request.steps) *
                         static_cast<double>(sampled + 1) * sizeof(double);
    // 32 walkers, 3000 steps and 3 sampled values make 32 x 3000 x 4 x 8 = 3,072,000 bytes. The
    // counts are turned into doubles before they are multiplied, so huge ones cannot wrap round to
    // a small product.
    if (bytes > kMostBytes) {
      // Blames the walkers when their number was given, and otherwise the steps, because the
      // default number of walkers needs very many steps to reach the limit.
      refuse_memory(spec.walkers ? "--walkers " + std::to_string(request.walkers)
                                 : "--steps " + std::to_string(request.steps),
                    "a chain of " + std::to_string(request.walkers) + " walkers x " +
                        std::to_string(request.steps) + " steps x " + std::to_string(sampled + 1) +
                        " numbers",
                    bytes);
    }
    // Each walker runs its own model, whose run state takes some 60 KB
    // (measured: 14,000 walkers hold 850 MB before the chain grows).
    constexpr double kWalkerModelBytes = 64 * 1024;
    // At 64 KiB each, 16,384 walkers come to exactly 1 GiB and still pass; the next even number is
    // refused.
    const double models = static_cast<double>(request.walkers) * kWalkerModelBytes;
    if (models > kMostBytes) {
      refuse_memory("--walkers " + std::to_string(request.walkers),
                    std::to_string(request.walkers) +
                        " walkers, each with its own model of some "
                        "64 KB,",
                    models);
    }
  }
  // Each draw keeps its deck's uncertain values and its fitted values, in
  // every loop (all sources, then each alone when there are several).
  const std::size_t sources = request.inputs.size() + (request.bootstrap ? 1 : 0);
  // Must count as loops_of does: one source gives 1 loop, three sources give 4.
  const std::size_t loops = 1 + (sources > 1 ? sources : 0);
  // Counts the draw's own structure and the numbers it holds in its vectors, over all loops.
  const double bytes =
      static_cast<double>(request.draws) * static_cast<double>(loops) *
      (sizeof(EnsembleDraw) + sizeof(double) * static_cast<double>(fitted + request.inputs.size()));
  if (bytes > kMostBytes) {
    refuse_memory((spec.draws ? "--draws " : "--bootstrap ") + std::to_string(request.draws),
                  std::to_string(request.draws) + " draws in " + std::to_string(loops) + " loops",
                  bytes);
  }
}

}  // namespace

UncertaintyRequest uncertainty_request(const UncertaintySpec& spec, std::uint64_t seed,
                                       const DeckValues& base, const ParameterSet& parameters) {
  UncertaintyRequest request;
  request.seed = seed;
  // Comes first because the number of inputs decides whether the loops run, how many values are
  // sampled and how much memory is needed.
  request.inputs = resolve_uncertain_values(spec.uncertain, base, parameters);
  request.bootstrap = spec.bootstrap;
  // Uncertain inputs are enough to start the loops, even without the bootstrap. A count given with
  // the bootstrap takes precedence over the general number of draws, and the default applies when
  // neither is given.
  const bool monte_carlo = request.bootstrap || !request.inputs.empty();
  if (monte_carlo)
    request.draws = spec.bootstrap_count.value_or(spec.draws.value_or(kDefaultDraws));
  request.noise = spec.noise;
  request.posterior = spec.posterior;
  const std::size_t sampled = parameters.size() + request.inputs.size();
  request.walkers = spec.walkers.value_or(kDefaultWalkers);
  // Checked only when a posterior is asked for. Three free values and two inputs make 5 sampled
  // values, so at least 10 walkers are needed.
  if (request.posterior && (request.walkers % 2 != 0 || request.walkers < 2 * sampled)) {
    throw Error("--walkers: the sampler needs an even number of walkers, at least twice the " +
                    std::to_string(sampled) + " values it samples; " +
                    std::to_string(request.walkers) + " given",
                kUsage);
  }
  request.steps = spec.steps.value_or(kDefaultSteps);
  // Placed after the draws, walkers and steps have their final values, defaults included.
  check_memory(request, sampled, parameters.size(), spec);
  request.sd_a = spec.sd_a;
  request.sd_b = spec.sd_b;
  request.sd_c = spec.sd_c;

  const std::vector<FreeParameter>& free = parameters.parameters();
  for (std::size_t j = 0; j < free.size(); ++j) {
    const bool sor = free[j].kind == ParameterKind::kSor;
    // A free value of kind kSor is profiled whenever the loops or the posterior run, even if no
    // profiles were asked for. With spec.profile set, every free value is.
    if (spec.profile || ((monte_carlo || request.posterior) && sor)) request.profiled.push_back(j);
  }
  for (const UncertainValue& input : request.inputs) {
    // The mean is rounded to a float before the comparison, because a deck value read as a float
    // and the same decimal as a double can differ: 0.1 is one such number.
    if (input.deck_value != static_cast<float>(input.distribution.mean())) {
      request.warnings.push_back("the base deck's " + input.name + " " +
                                 shortest_text(static_cast<float>(input.deck_value)) +
                                 " is not the mean " +
                                 significant_text(input.distribution.mean(), 6) +
                                 " of its distribution: the fit, and the loops that hold " +
                                 input.name + ", take the deck's value");
    }
  }
  return request;
}

UncertaintyResult assess_uncertainty(const UncertaintyRequest& request,
                                     const ParameterSet& parameters, const Misfit& misfit,
                                     const FitResult& best, int max_iterations,
                                     const UncertaintyContext& context,
                                     const std::vector<std::vector<double>>& optima) {
  UncertaintyResult result;
  result.other_optima = optima.size();
  result.request = request;
  result.warnings = request.warnings;
  result.linear = best.values;
  for (const FittedValue& v : best.values) result.names.push_back(v.parameter.name);
  // Both early returns come after the names, the linearised values and the warnings are stored, so
  // the caller still receives those.
  if (!best.undetermined.empty()) {
    result.skipped = "the data determine nothing";
    return result;
  }
  if (!best.converged) {
    result.skipped = "the fit did not converge";
    return result;
  }
  // Mismatched blocks and draws are thrown out here, before the profiles spend many refits.
  if (context.block && context.block->last > request.draws) {
    throw Error("draws " + std::to_string(context.block->first) + " to " +
                std::to_string(context.block->last) + " asked of a loop of " +
                std::to_string(request.draws));
  }
  // The loops are paired with the given draws by position alone, so a different count would assign
  // draws to the wrong sources.
  if (context.given && context.given->size() != loops_of(request).size()) {
    throw Error("the draws given are of " + std::to_string(context.given->size()) +
                " loops, not of this fit's " + std::to_string(loops_of(request).size()));
  }
  // Draws split over several block calls would otherwise repeat the same profiles in every call.
  if (!request.profiled.empty() && !context.block) {
    result.profiles = profile_intervals(parameters, misfit, best, request.profiled, result.level,
                                        max_iterations, context.pool, context.stop);
    for (const ProfileInterval& profile : result.profiles) {
      // A note is present only when an end was not found. The interval stays in the result, with
      // its other end if that was found.
      if (!profile.note.empty()) {
        result.warnings.push_back("the profile interval of " + profile.name + ": " + profile.note);
      }
    }
  }

  if (request.draws > 0) {
    // Declared outside the inner block because `setup` keeps a pointer to it, so it has to live
    // until the last loop has run. It stays empty without the bootstrap, and the pointer is then
    // null.
    std::optional<BootstrapData> bootstrap;
    if (request.bootstrap) {
      // The residuals of the best fit, from which its data sets are made.
      ForwardModel model;
      FitProblem problem(parameters, misfit, model);
      std::vector<double> residuals(misfit.size());
      // The residuals are computed afresh at the best values; if the model fails there, no data
      // sets can be made and the whole assessment is abandoned with an error.
      if (!problem.residuals(best.x.data(), residuals.data())) {
        throw Error("the model cannot be run at the fitted values: " + problem.last_failure());
      }
      bootstrap.emplace(misfit, residuals, request.noise, best.x.size());
      for (const Tracer tracer : kMeasuredTracers) {
        if (misfit.uses(tracer)) result.noise_levels.emplace_back(tracer, bootstrap->level(tracer));
      }
    }
    EnsembleSetup setup;
    setup.parameters = &parameters;
    setup.misfit = &misfit;
    setup.best = best.x;
    setup.optima = optima;
    setup.bootstrap = bootstrap ? &*bootstrap : nullptr;
    setup.inputs = request.inputs;
    setup.seed = request.seed;
    setup.max_iterations = max_iterations;
    setup.pool = context.pool;
    setup.stop = context.stop;

    const std::vector<DrawSources> loops = loops_of(request);
    // Every loop runs the same block of draws. The raw draws go back without summaries or shares,
    // since those need a loop's full set, which a later call can take through context.given.
    if (context.block) {
      for (const DrawSources& loop : loops) {
        result.block.push_back(run_draw_block(setup, loop, *context.block));
      }
      return result;
    }
    if (context.progress) {
      // The total covers all loops: 1000 draws in four loops count to 4000.
      context.progress->start("Monte Carlo", request.draws * loops.size(), "draws");
      setup.draw_done = [&] { context.progress->advance(); };
    }
    EnsembleResult ensemble;
    ensemble.source_labels = source_labels(request);
    for (std::size_t l = 0; l < loops.size(); ++l) {
      // Draws made earlier are joined instead of run again; from here on both kinds of run are
      // treated alike.
      EnsembleRun run =
          context.given == nullptr
              ? run_draws(setup, loops[l], request.draws)
              : join_draws(loops[l], given_loop(*context.given, l, request.draws), best.x.size());
      const std::string loop = l == 0 ? "the Monte Carlo loop" : loops[l].label + " alone";
      // A loop exactly at the permitted share of failures still passes.
      if (static_cast<double>(run.failed) > kMostFailedDraws * static_cast<double>(request.draws)) {
        // The draws that remain are those the model could run: no fair
        // sample of the spread, and no shares of it.
        if (context.progress) context.progress->finish();
        const auto first = std::find_if(run.draws.begin(), run.draws.end(),
                                        [](const EnsembleDraw& d) { return !d.ok; });
        // Returning here leaves the ensemble unset, dropping even the loops that succeeded, and
        // skips the posterior. Profiles already computed remain in the result.
        result.refused = true;
        result.skipped = std::to_string(run.failed) + " of " + std::to_string(request.draws) +
                         " draws of " + loop + " failed, more than " +
                         std::to_string(static_cast<int>(kMostFailedDraws * 100)) +
                         " %; the first: " + first->failure;
        return result;
      }
      if (run.failed > 0) {
        result.warnings.push_back(std::to_string(run.failed) + " of " +
                                  std::to_string(request.draws) + " draws of " + loop +
                                  " failed or did not converge; the percentiles are of the others");
      }
      // The run is moved away, so its failures have to be examined before this point. The
      // single-source runs keep the order of source_labels.
      if (l == 0) {
        ensemble.all = std::move(run);
      } else {
        ensemble.sources.push_back(std::move(run));
      }
    }
    if (context.progress) context.progress->finish();
    // With one source there are no separate loops, and the joint run takes their place, giving
    // that source a share of 1 when there is any spread. The reference keeps the temporary vector
    // alive to the end of the block.
    const std::vector<EnsembleRun>& alone =
        ensemble.sources.empty() ? std::vector<EnsembleRun>{ensemble.all} : ensemble.sources;
    for (std::size_t j = 0; j < best.x.size(); ++j) {
      std::vector<double> variances;
      double total = 0;
      for (const EnsembleRun& run : alone) {
        // A run without summaries counts as having no spread.
        const double sd = run.summaries.empty() ? 0 : run.summaries[j].sd;
        variances.push_back(sd * sd);
        total += sd * sd;
      }
      // The shares are of the sum of the single-source variances, not of the joint loop's
      // variance, so they add up to 1. SDs of 3 and 4 give variances 9 and 16 and shares 0.36 and
      // 0.64. When nothing varies, all shares are 0 and no division by zero occurs.
      for (double& v : variances) v = total > 0 ? v / total : 0;
      ensemble.shares.push_back(variances);
    }
    result.ensemble = std::move(ensemble);
  }

  // Needs nothing from the loops above: it starts from the same best fit and optima and runs even
  // when no draws were asked for.
  if (request.posterior) {
    PosteriorSettings settings;
    settings.walkers = request.walkers;
    settings.steps = request.steps;
    settings.seed = request.seed;
    settings.sd_a = request.sd_a;
    settings.sd_b = request.sd_b;
    settings.sd_c = request.sd_c;
    settings.max_iterations = max_iterations;
    settings.pool = context.pool;
    settings.stop = context.stop;
    settings.optima = optima;
    if (context.progress) {
      context.progress->start("posterior", request.steps, "steps");
      // Receives the number of steps done so far and sets it outright, where the Monte Carlo loops
      // advance the count by one per draw.
      settings.progress = [&](std::size_t done) { context.progress->set(done); };
    }
    result.posterior = sample_posterior(parameters, misfit, best, request.inputs, settings);
    if (context.progress) context.progress->finish();
    // Doubts about the chain do not discard the sample; their messages join the other warnings.
    for (const ChainWarning& warning : result.posterior->diagnostics.warnings) {
      result.warnings.push_back(warning.message);
    }
  }
  return result;
}

}  // namespace swctt
