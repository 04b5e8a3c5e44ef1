/*
 * Writes a fit job's results as one set of files under a shared prefix. open() lays out the fit,
 * scan and uncertainty files as three groups and records where each begins in the set; write_fit()
 * and write_scan() later fill the groups by those positions, so open() must come first. commit()
 * comes last: it drops the groups that were not written and then commits the rest together.
 */
#include "fit/job/fit_files.h"

#include "fit/outputs/charts.h"
#include "fit/outputs/summary.h"
#include "fit/outputs/tables.h"
#include "fit/outputs/uncertainty_files.h"
#include "output/json_text.h"
#include "output/svg_chart.h"

namespace swctt {

namespace {

// Where the fitted deck goes, as the fitted schedule names it.
std::string fitted_deck_path(const std::string& prefix, const std::vector<ResultFile>& files) {
  for (const ResultFile& file : files) {
    if (file.key == "fitted_deck") return prefix + file.suffix;
  }
  return prefix;
}

}  // namespace

// set_ is built from prefix_, not from the moved-from argument, so prefix_ must stay declared
// before set_.
FitFiles::FitFiles(std::string prefix, bool png)
    : prefix_(std::move(prefix)), png_(png), set_(prefix_ + kManifestSuffix) {}

std::vector<ResultFile> FitFiles::listed(const std::vector<ResultFile>& files) const {
  return png_ ? with_png_files(files) : files;
}

std::vector<NamedPath> FitFiles::paths(const std::vector<ResultFile>& files) const {
  std::vector<NamedPath> named;
  for (const ResultFile& file : listed(files)) named.push_back({file.what, prefix_ + file.suffix});
  return named;
}

void FitFiles::open(const FitJobPlan& plan, const std::vector<NamedInput>& inputs) {
  const bool fitting = plan.outcome.spec.fitting;
  schedule_ = plan.outcome.spec.schedule_name.has_value();
  uncertainty_ = uncertainty_files(plan.uncertainty);
  // Copied now because the plan holds only references and write_fit() is not given the plan.
  remarks_ = plan.parameters.layer_remarks();
  // The order must follow the Group enum, which indexes groups_ and done_. A group not asked for
  // stays as an empty entry so the later ones keep their index.
  const std::vector<std::vector<NamedPath>> groups{
      fitting ? paths(fit_result_files(schedule_)) : std::vector<NamedPath>{},
      plan.grid ? paths(scan_result_files()) : std::vector<NamedPath>{},
      plan.uncertainty.any() ? paths(uncertainty_) : std::vector<NamedPath>{}};
  // No output may be an input, whatever its name.
  std::vector<NamedPath> outputs;
  for (const std::vector<NamedPath>& group : groups) {
    outputs.insert(outputs.end(), group.begin(), group.end());
  }
  outputs.push_back({"result-set manifest", set_.manifest()});
  check_distinct_outputs(inputs, outputs);
  for (const std::vector<NamedPath>& group : groups) {
    // The set's size before adding is the group's first place: four fit files and then two scan
    // files give {0, 4} and {4, 2}.
    groups_.push_back({set_.size(), group.size()});
    for (const NamedPath& p : group) set_.add(p.option, p.path);
  }
  done_.assign(groups.size(), false);
}

void FitFiles::write(Group group, const std::vector<ResultFile>& files,
                     const std::vector<std::string>& contents) {
  // PNG contents are added here just as listed() added PNG names in open(); both must expand
  // alike, or contents land in the wrong file.
  const std::vector<std::string> all = png_ ? with_png_contents(files, contents) : contents;
  for (std::size_t i = 0; i < all.size(); ++i) set_[groups_[group].first + i].write(all[i]);
  done_[group] = true;
  written_.push_back(written_files(prefix_, listed(files)));
}

FitOutcome FitFiles::named(const FitOutcome& outcome) const {
  FitOutcome shown = outcome;
  shown.prefix = prefix_;
  shown.png = png_;
  return shown;
}

void FitFiles::write_fit(const FitJobResult& job) {
  const FitOutcome outcome = named(job.outcome);
  const std::vector<ResultFile> files = fit_result_files(schedule_);
  // Each file's contents by its key, in the order fit_result_files() lists them.
  const auto contents_of = [&](const std::string& key) {
    if (key.empty()) return json_text(fit_json(outcome));
    if (key == "fitted_deck") return fitted_deck_text(outcome.fitted_deck, remarks_);
    if (key == "fitted_schedule") {
      return fitted_schedule_text(outcome, fitted_deck_path(prefix_, files));
    }
    if (key == "csv") return fit_csv(outcome);
    // Every key not handled above ends here as the chart, so a new kind of result file needs its
    // own branch.
    return render_svg(fit_charts(outcome));
  };
  std::vector<std::string> contents;
  for (const ResultFile& file : files) contents.push_back(contents_of(file.key));
  write(kFit, files, contents);
  // A skipped uncertainty leaves its group not done, and commit() then drops it.
  if (outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
    write(kUncertainty, uncertainty_, uncertainty_file_contents(*outcome.uncertainty));
  }
}

void FitFiles::write_scan(const FitJobResult& job) {
  write(kScan, scan_result_files(),
        {scan_csv(*job.grid, job.scan),
         render_svg(scan_charts(*job.grid, job.scan, job.outcome.data))});
}

void FitFiles::commit() {
  // The groups not written keep their files' earlier contents, last first
  // so that the places of the others stay.
  for (std::size_t g = groups_.size(); g-- > 0;) {
    if (!done_[g]) set_.drop(groups_[g].first, groups_[g].second);
  }
  set_.commit();
}

}  // namespace swctt
