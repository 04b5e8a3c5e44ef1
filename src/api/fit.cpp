#include "api/fit.h"

#include <sys/stat.h>

#include <utility>

#include "field/field_test.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/charts.h"
#include "fit/outputs/summary.h"
#include "fit/outputs/tables.h"
#include "fit/outputs/uncertainty_files.h"
#include "fit/solving/prepared_fit.h"
#include "fit/uncertainty/uncertainty.h"
#include "output/json_text.h"
#include "output/output_file.h"
#include "output/result_set.h"

namespace swctt {

namespace {

// The fit's files under a prefix, opened (each locked, an earlier file left
// as it is) before the fit, so that a path that cannot be written fails at
// once. They are one result set, as the command's: they replace the earlier
// files together, once the fit is done.
class FitFiles {
 public:
  FitFiles(const FitOptions& options, const UncertaintyRequest& uncertainty)
      : set_(options.prefix + kManifestSuffix) {
    std::vector<NamedPath> paths;
    for (const ResultFile& file : fit_result_files()) {
      paths.push_back({file.what, options.prefix + file.suffix});
    }
    fit_count_ = paths.size();
    for (const ResultFile& file : uncertainty_files(uncertainty)) {
      paths.push_back({file.what, options.prefix + file.suffix});
    }
    // No output may be an input given by its path.
    std::vector<NamedInput> inputs;
    for (const auto& [what, path] :
         {std::pair{"base deck", options.deck}, std::pair{"measured data", options.data}}) {
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0) {
        inputs.push_back({what, path, {info.st_dev, info.st_ino}});
      }
    }
    std::vector<NamedPath> outputs = paths;
    outputs.push_back({"result-set manifest", set_.manifest()});
    check_distinct_outputs(inputs, outputs);
    for (const NamedPath& p : paths) set_.add(p.option, p.path);
  }

  void write(const FitOutcome& outcome, const ParameterSet& parameters) {
    const std::vector<std::string> fit = {
        json_text(fit_json(outcome)),
        fitted_deck_text(outcome.fitted_deck, parameters.layer_remarks()), fit_csv(outcome),
        render_svg(fit_charts(outcome))};
    for (std::size_t i = 0; i < fit.size(); ++i) set_[i].write(fit[i]);
    if (outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
      const std::vector<std::string> files = uncertainty_file_contents(*outcome.uncertainty);
      for (std::size_t i = 0; i < files.size(); ++i) set_[fit_count_ + i].write(files[i]);
    } else {
      set_.drop(fit_count_, set_.size() - fit_count_);  // they keep their earlier contents
    }
    set_.commit();
  }

 private:
  ResultSet set_;
  std::size_t fit_count_ = 0;
};

}  // namespace

FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool) {
  FitOutcome outcome;
  outcome.options = options;
  // With a schedule the field model runs the values, and timed samples
  // stand at the volumes its production periods give.
  DeckValues run_base = base;
  if (options.schedule) {
    const Schedule schedule = read_schedule_file(*options.schedule);
    if (!data.placed) place_on_volumes(data, schedule_volumes(schedule));
    run_base = with_schedule(base, schedule);
  }
  // Times need a production rate, and a deck without one does not run.
  if (!data.placed) check_production_rate(data, base.data_set.QPTOT);
  ForwardModel model;
  // The base deck must run, as the command's reading of it does.
  model.run_text(deck_text(base), options.deck);
  outcome.data = std::move(data);
  const PreparedFit prepared = prepare_fit(outcome, run_base);
  const UncertaintyRequest uncertainty =
      uncertainty_request(options, run_base, prepared.parameters, true);
  std::optional<FitFiles> files;
  if (!options.prefix.empty()) files.emplace(options, uncertainty);
  FitSettings settings;
  settings.max_iterations = options.max_iterations;
  settings.pool = pool;
  run_prepared_fit(outcome, prepared, model, settings, FitReporter{});
  if (uncertainty.any()) {
    outcome.uncertainty =
        assess_uncertainty(uncertainty, prepared.parameters, prepared.misfit, *outcome.fit,
                           options.max_iterations, {pool, nullptr, nullptr});
  }
  if (files) files->write(outcome, prepared.parameters);
  return outcome;
}

}  // namespace swctt
