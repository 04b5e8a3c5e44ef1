#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fit/job/fit_job.h"
#include "fit/outputs/result_files.h"
#include "output/output_file.h"
#include "output/result_set.h"

namespace swctt {

/// The files of a fit job under a prefix, one result set (PREFIX-fit.json,
/// -fitted.dat, with a schedule -fitted-schedule.yaml, -fit.csv, -fit.svg;
/// the uncertainty's; the scan's; with
/// `png` a PNG beside every SVG): opened when the job is ready, before any
/// run, so that a path that cannot be written fails at once; the fit's and
/// the uncertainty's written when they are done, the scan's after it; all
/// put in place together by commit(). Files of a group not written keep
/// their earlier contents.
class FitFiles {
 public:
  FitFiles(std::string prefix, bool png);

  /// Opens the files `plan` will write; refuses any that is one of `inputs`.
  void open(const FitJobPlan& plan, const std::vector<NamedInput>& inputs);

  /// The fit's files (and the uncertainty's, when it ran) of `job`.
  void write_fit(const FitJobResult& job);
  /// The scan's files of `job`.
  void write_scan(const FitJobResult& job);
  /// Puts every file written in its place.
  void commit();

  /// The files written, a line per group: "PREFIX-fit.json, -fitted.dat, ...".
  const std::vector<std::string>& written() const { return written_; }
  /// What an earlier run's manifest says of its set when it is not whole.
  const std::optional<std::string>& earlier_set() const { return set_.earlier_set(); }
  const std::string& prefix() const { return prefix_; }

  /// `job`'s outcome as the files name it (fit_json's "files").
  FitOutcome named(const FitOutcome& outcome) const;

 private:
  enum Group : std::size_t { kFit, kScan, kUncertainty };
  std::vector<ResultFile> listed(const std::vector<ResultFile>& files) const;
  std::vector<NamedPath> paths(const std::vector<ResultFile>& files) const;
  void write(Group group, const std::vector<ResultFile>& files,
             const std::vector<std::string>& contents);

  std::string prefix_;
  bool png_ = false;
  bool schedule_ = false;  ///< the field model's fit: its fitted schedule is written too
  ResultSet set_;
  std::vector<std::pair<std::size_t, std::size_t>> groups_;  ///< first file, count
  std::vector<bool> done_;
  std::vector<ResultFile> uncertainty_;
  std::vector<std::string> remarks_;  ///< of the fitted deck, per layer
  std::vector<std::string> written_;
};

}  // namespace swctt
