/*
 * Runs a fit job and, when a prefix is given, ties its files to the job's hooks: they open once
 * the plan is ready and take the fit when it is assessed. The scan, the commit and the naming of
 * the files follow after the job returns.
 */
#include "api/fit.h"

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

#include "fit/job/fit_files.h"

namespace swctt {

FitJobResult fit_data_set(const FitSpec& spec, const DeckValues& base, MeasuredData data,
                          const FitHooks& hooks, const std::string& prefix) {
  if (prefix.empty()) return run_fit_job(spec, base, std::move(data), hooks);
  FitFiles files(prefix, false);
  // A copy, because the two hooks replaced below still call the caller's own.
  FitHooks with_files = hooks;
  with_files.ready = [&](const FitJobPlan& plan) {
    // No output may be an input given by its path.
    std::vector<NamedInput> inputs;
    for (const auto& [what, path] :
         {std::pair{"base deck", spec.deck_name}, std::pair{"measured data", spec.data_name}}) {
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0)
        inputs.push_back({what, path, {info.st_dev, info.st_ino}});
    }
    // Opened before the caller's hook hears of the plan.
    files.open(plan, inputs);
    if (hooks.ready) hooks.ready(plan);
  };
  with_files.assessed = [&](const FitJobResult& job) {
    files.write_fit(job);
    if (hooks.assessed) hooks.assessed(job);
  };
  FitJobResult job = run_fit_job(spec, base, std::move(data), with_files);
  if (job.grid) files.write_scan(job);
  files.commit();
  job.outcome = files.named(job.outcome);
  return job;
}

}  // namespace swctt
