#include "api/design.h"

#include <sys/stat.h>

#include <optional>

#include "design/design_files.h"
#include "field/field_test.h"
#include "fit/model/forward_model.h"
#include "output/result_set.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

// The design's files under options.prefix, opened (each locked) before the
// design runs, so that a path that cannot be written fails at once; one
// result set, as the command's.
std::optional<ResultSet> open_design_files(const DesignOptions& options) {
  if (options.prefix.empty()) return std::nullopt;
  const std::vector<NamedPath> paths = design_result_paths(options.prefix, options.png);
  std::vector<NamedPath> outputs = paths;
  std::optional<ResultSet> files(std::in_place, options.prefix + kManifestSuffix);
  outputs.push_back({"result-set manifest", files->manifest()});
  std::vector<NamedInput> inputs;
  struct stat info {};
  if (::stat(options.deck.c_str(), &info) == 0) {
    inputs.push_back({"plan deck", options.deck, {info.st_dev, info.st_ino}});
  }
  if (options.schedule && ::stat(options.schedule->c_str(), &info) == 0) {
    inputs.push_back({"schedule", *options.schedule, {info.st_dev, info.st_ino}});
  }
  check_distinct_outputs(inputs, outputs);
  for (const NamedPath& p : paths) files->add(p.option, p.path);
  return files;
}

}  // namespace

DesignOutcome design_data_set(const DeckValues& base, const DesignOptions& options,
                              ThreadPool* pool, Progress* progress, const StopSignal* stop) {
  // The plan must run, as the command's reading of it does.
  ForwardModel model;
  model.run_text(deck_text(base), options.deck);
  const DesignRequest request = design_request(
      options.schedule && !base.field ? with_schedule(base, read_schedule_file(*options.schedule))
                                      : base,
      options);
  std::optional<ResultSet> files = open_design_files(options);
  ThreadPool calling_thread(1);
  const DesignOutcome outcome =
      run_design(request, pool != nullptr ? *pool : calling_thread, progress, stop);
  if (files) {
    const std::vector<std::string> contents = design_file_contents(outcome, options.png);
    for (std::size_t i = 0; i < files->size(); ++i) (*files)[i].write(contents[i]);
    files->commit();
  }
  return outcome;
}

}  // namespace swctt
