/*
 * Runs a fit as a chain of one to three solver runs, each starting from the values the earlier
 * ones reached. The lines that announce the stages and the stages themselves come from the same
 * Stages logic, so they match one to one. Between stages the current values travel in one vector,
 * ordered as the full parameter set. Both ways through fit_in_stages, in one go or in several
 * stages, finish with judge_fit on the last result.
 */
#include "fit/solving/staged_fit.h"

#include "fit/model/cover_tracer.h"
#include "fit/model/problem.h"
#include "fit/solving/verdict.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

std::vector<std::string> names_of(const ParameterSet& parameters) {
  std::vector<std::string> names;
  for (const FreeParameter& p : parameters.parameters()) names.push_back(p.name);
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

FitResult fit_stage(const ParameterSet& parameters, const std::vector<double>& start,
                    const Misfit& misfit, ForwardModel& model, const FitSettings& settings,
                    const FitReporter& reporter) {
  FitProblem problem(parameters, misfit, model, settings.pool);
  refuse_undetermined(problem, start);
  const std::vector<std::string> names = names_of(parameters);
  FitResult result = run_fit(problem, start, settings,
                             [&](int iteration, double cost, const std::vector<double>& x) {
                               // An empty reporter function is allowed; calling it unchecked would
                               // throw std::bad_function_call.
                               if (reporter.iteration)
                                 reporter.iteration(iteration, cost, names, x);
                             });
  // run_fit counts only from its own start, which leaves out the runs refuse_undetermined made;
  // the problem's total includes them.
  result.forward_runs = problem.forward_runs();
  return result;
}

// The stages of a fit: which, with the names of their values.
struct Stages {
  std::vector<std::size_t> cover;  ///< values of the cover tracer's stage; empty: no such stage
  std::optional<ParameterSet> tied;

  Stages(const ParameterSet& parameters, bool cover_stage) : tied(parameters.tied()) {
    if (cover_stage) cover = cover_stage_values(parameters);
  }
  // The final stage on all values is not optional, hence the 1; a cover stage and a tied set bring
  // the count to 3.
  int count() const { return 1 + (cover.empty() ? 0 : 1) + (tied ? 1 : 0); }
};

std::string stage_line(int stage, int count, const std::string& what,
                       const std::vector<std::string>& names) {
  return "stage " + std::to_string(stage) + " of " + std::to_string(count) + ": " + what +
         joined(names);
}

std::vector<std::string> names_at(const ParameterSet& parameters,
                                  const std::vector<std::size_t>& indices) {
  std::vector<std::string> names;
  for (const std::size_t j : indices) names.push_back(parameters.parameters()[j].name);
  return names;
}

}  // namespace

// By default an impossible cover stage is dropped quietly, while an explicit request for it is
// refused with the reason.
bool cover_stage_wanted(StageChoice stages, const ParameterSet& parameters, const Misfit& misfit) {
  const bool possible = misfit.uses(Tracer::kC) && !cover_stage_values(parameters).empty();
  if (stages == StageChoice::kDefault) return possible;
  if (stages == StageChoice::kAll) return false;
  if (!misfit.uses(Tracer::kC)) {
    throw Error(
        "--stages cover,all: the cover tracer's stage needs measured values of the cover "
        "tracer (a CC column)",
        kUsage);
  }
  // Measured values of the cover tracer are known to exist by now, so only the lack of a suitable
  // free value can lead here.
  if (!possible) {
    throw Error("--stages cover,all: none of the free values (" + joined(names_of(parameters)) +
                    ") is the flow's (XLMIX, FLOW, DILUTION, BG_C, SCALE_C)",
                kUsage);
  }
  return true;
}

std::vector<std::string> stage_lines(const ParameterSet& parameters, bool cover_stage) {
  const Stages stages(parameters, cover_stage);
  const int count = stages.count();
  std::vector<std::string> lines;
  // fit_in_stages takes an empty list as the sign of a fit in one go.
  if (count == 1) return lines;
  int stage = 0;
  if (!stages.cover.empty()) {
    lines.push_back(
        stage_line(++stage, count, "the cover tracer alone: ", names_at(parameters, stages.cover)));
  }
  if (stages.tied) {
    lines.push_back(
        stage_line(++stage, count, "one value for all layers: ", names_of(*stages.tied)));
  }
  // The label appears only after a cover stage, to mark the change of data: a tied stage alone
  // leads to "stage 2 of 2: " and the bare names.
  lines.push_back(stage_line(++stage, count,
                             stages.cover.empty() ? "" : "all tracers: ", names_of(parameters)));
  return lines;
}

FitResult fit_in_stages(const ParameterSet& parameters, const std::vector<double>& start,
                        const Misfit& misfit, ForwardModel& model, const FitSettings& settings,
                        const FitReporter& reporter) {
  const ParameterSet started = parameters.started_at(start);
  std::vector<double> x = started.start();
  const Stages stages(started, settings.cover_stage);
  const std::vector<std::string> lines = stage_lines(started, settings.cover_stage);
  // A single stage keeps its own iteration and run counts and leaves the list of stages empty. Its
  // check happens inside fit_stage.
  if (lines.empty()) {
    FitResult result = fit_stage(started, x, misfit, model, settings, reporter);
    judge_fit(result, misfit);
    return result;
  }
  std::int64_t runs = 0;
  {
    // The full set is checked before the first stage, so that values it
    // cannot tell apart are refused before any fitting.
    FitProblem problem(started, misfit, model, settings.pool);
    refuse_undetermined(problem, x);
    // The runs of this check open the total, and account adds those of each stage.
    runs = problem.forward_runs();
  }
  std::vector<FitStage> done;
  auto account = [&](const std::string& name, const ParameterSet& set, const FitResult& r) {
    done.push_back(FitStage{name, names_of(set), r.iterations, r.cost});
    runs += r.forward_runs;
  };
  std::size_t line = 0;
  // Call once per stage in the order of stage_lines: cover, tied, all. The index moves on even
  // when nobody listens.
  auto note = [&] {
    if (reporter.note) reporter.note(lines[line]);
    ++line;
  };
  if (!stages.cover.empty()) {
    note();
    const ParameterSet flow = started.subset(stages.cover, x);
    FitResult r;
    try {
      r = fit_stage(flow, flow.start(), misfit.only(Tracer::kC), model, settings, reporter);
    } catch (const Error& error) {
      // The prefix tells the user which stage refused, and the status is passed on unchanged.
      throw Error(std::string("the cover tracer's stage: ") + error.what(), error.status());
    }
    // r.x follows the order of stages.cover: with indices 2 and 5, r.x[0] goes to x[2] and r.x[1]
    // to x[5]. The other entries keep their start.
    for (std::size_t k = 0; k < stages.cover.size(); ++k) x[stages.cover[k]] = r.x[k];
    account("cover", flow, r);
  }
  if (stages.tied) {
    note();
    // The tied set is made again here because the one in stages dates from before the cover stage
    // moved x. Dereferencing it relies on tied() giving a set for these values as it did for the
    // start.
    const ParameterSet here = parameters.started_at(x);
    const ParameterSet coarse = *here.tied();
    const FitResult r = fit_stage(coarse, coarse.start(), misfit, model, settings, reporter);
    // Brings the tied result back to one entry per value of the full set, the form the last stage
    // starts from.
    x = here.start_from_tied(coarse, r.x);
    account("tied", coarse, r);
  }
  note();
  FitResult result = fit_stage(started, x, misfit, model, settings, reporter);
  account("all", started, result);
  // The last stage is already in done, so the sum starts from zero: stages of 4, 6 and 9
  // iterations give 19.
  result.iterations = 0;
  for (const FitStage& s : done) result.iterations += s.iterations;
  result.forward_runs = runs;
  result.stages = std::move(done);
  judge_fit(result, misfit);
  return result;
}

FitResult fit_in_stages(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
                        const FitSettings& settings, const FitReporter& reporter) {
  return fit_in_stages(parameters, parameters.start(), misfit, model, settings, reporter);
}

}  // namespace swctt
