/*
 * Names the files of an uncertainty run and builds their texts. The two functions go through
 * table, chain and chart in the same order, so entry i of one list belongs to entry i of the
 * other; a new file has to be added to both at the same place.
 */
#include "fit/outputs/uncertainty_files.h"

#include "fit/outputs/uncertainty_chart.h"
#include "fit/outputs/uncertainty_tables.h"
#include "output/svg_chart.h"

namespace swctt {

std::vector<ResultFile> uncertainty_files(const UncertaintyRequest& request) {
  std::vector<ResultFile> files;
  if (!request.any()) return files;
  if (request.draws > 0) files.push_back({"ensemble table", "-ensemble.csv", "ensemble_csv"});
  if (request.posterior) files.push_back({"posterior chain", "-posterior.csv", "posterior_csv"});
  files.push_back({"uncertainty chart", "-uncertainty.svg", "uncertainty_svg"});
  return files;
}

std::vector<std::string> uncertainty_file_contents(const UncertaintyResult& result) {
  std::vector<std::string> contents;
  const UncertaintyRequest& request = result.request;
  if (request.draws > 0) contents.push_back(ensemble_csv(result));
  if (request.posterior) contents.push_back(posterior_csv(result));
  // Comes last, and is the sole content when neither draws nor a posterior were asked for.
  if (request.any())
    contents.push_back(render_svg_grid(uncertainty_charts(result), kUncertaintyColumns));
  return contents;
}

}  // namespace swctt
