#include "api/fit.h"

#include <sys/stat.h>

#include <deque>
#include <utility>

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

namespace swctt {

namespace {

// The fit's files under a prefix, opened (each locked, an earlier file left
// as it is) before the fit, so that a path that cannot be written fails at
// once; they replace earlier files only when the fit is done.
class FitFiles {
 public:
  FitFiles(const FitOptions& options, const UncertaintyRequest& uncertainty)
      : prefix_(options.prefix) {
    std::vector<NamedPath> paths;
    for (const ResultFile& file : fit_result_files()) {
      paths.push_back({file.what, prefix_ + file.suffix});
    }
    const std::size_t fit_count = paths.size();
    for (const ResultFile& file : uncertainty_files(uncertainty)) {
      paths.push_back({file.what, prefix_ + file.suffix});
    }
    // No output may be an input given by its path.
    std::vector<NamedInput> inputs;
    for (const auto& [what, path] :
         {std::pair{"base deck", options.deck}, std::pair{"measured data", options.data}}) {
      struct stat info {};
      if (::stat(path.c_str(), &info) == 0)
        inputs.push_back({what, path, {info.st_dev, info.st_ino}});
    }
    check_distinct_outputs(inputs, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      (i < fit_count ? fit_ : uncertainty_).emplace_back(paths[i].option, paths[i].path);
    }
  }

  void write(const FitOutcome& outcome, const ParameterSet& parameters) {
    commit(fit_, {json_text(fit_json(outcome)),
                  fitted_deck_text(outcome.fitted_deck, parameters.layer_remarks()),
                  fit_csv(outcome), render_svg(fit_charts(outcome))});
    if (outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
      commit(uncertainty_, uncertainty_file_contents(*outcome.uncertainty));
    }
  }

 private:
  static void commit(std::deque<OutputFile>& files, const std::vector<std::string>& contents) {
    for (std::size_t i = 0; i < files.size(); ++i) files[i].write(contents[i]);
    for (OutputFile& file : files) file.commit();
  }

  std::string prefix_;
  std::deque<OutputFile> fit_, uncertainty_;
};

}  // namespace

FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool) {
  FitOutcome outcome;
  outcome.options = options;
  // Times need a production rate, and a deck without one does not run.
  check_production_rate(data, base.data_set.QPTOT);
  ForwardModel model;
  // The base deck must run, as the command's reading of it does.
  model.run_text(deck_text(base), options.deck);
  outcome.data = std::move(data);
  const PreparedFit prepared = prepare_fit(outcome, base);
  const UncertaintyRequest uncertainty =
      uncertainty_request(options, base, prepared.parameters, true);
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
