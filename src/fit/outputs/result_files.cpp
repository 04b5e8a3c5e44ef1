#include "fit/outputs/result_files.h"

namespace swctt {

std::vector<ResultFile> fit_result_files() {
  return {{"fit result", "-fit.json", ""},
          {"fitted deck", "-fitted.dat", "fitted_deck"},
          {"fit table", "-fit.csv", "csv"},
          {"fit chart", "-fit.svg", "svg"}};
}

std::vector<ResultFile> scan_result_files() {
  return {{"scan table", "-scan.csv", "scan_csv"}, {"scan chart", "-scan.svg", "scan_svg"}};
}

std::string written_files(const std::string& prefix, const std::vector<ResultFile>& files) {
  std::string text = prefix;
  for (std::size_t i = 0; i < files.size(); ++i) text += (i == 0 ? "" : ", ") + files[i].suffix;
  return text;
}

}  // namespace swctt
