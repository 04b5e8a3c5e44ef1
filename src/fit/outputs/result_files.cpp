/*
 * Lists the files that a fit or a scan writes, each with a description, a suffix to the prefix and
 * a key, and can put a PNG after each SVG. Descriptions and contents are paired by position, so
 * both PNG functions must be given the same list, the one without PNG entries.
 */
#include "fit/outputs/result_files.h"

#include "output/png_image.h"

namespace swctt {

std::vector<ResultFile> fit_result_files(bool schedule) {
  std::vector<ResultFile> files{{"fit result", "-fit.json", ""},
                                {"fitted deck", "-fitted.dat", "fitted_deck"}};
  if (schedule) files.push_back({"fitted schedule", "-fitted-schedule.yaml", "fitted_schedule"});
  files.push_back({"fit table", "-fit.csv", "csv"});
  files.push_back({"fit chart", "-fit.svg", "svg"});
  return files;
}

std::vector<ResultFile> scan_result_files() {
  return {{"scan table", "-scan.csv", "scan_csv"}, {"scan chart", "-scan.svg", "scan_svg"}};
}

namespace {

bool is_svg(const ResultFile& file) {
  // The length is checked first because compare throws when its start lies past the end.
  return file.suffix.size() >= 4 && file.suffix.compare(file.suffix.size() - 4, 4, ".svg") == 0;
}

// "svg" becomes "png", "scan_svg" becomes "scan_png", and a key of another form gets "_png"
// appended.
std::string png_key(const std::string& key) {
  if (key == "svg") return "png";
  if (key.size() >= 4 && key.compare(key.size() - 4, 4, "_svg") == 0) {
    return key.substr(0, key.size() - 4) + "_png";
  }
  return key + "_png";
}

}  // namespace

std::vector<ResultFile> with_png_files(const std::vector<ResultFile>& files) {
  std::vector<ResultFile> out;
  for (const ResultFile& file : files) {
    out.push_back(file);
    if (is_svg(file)) {
      std::string what = file.what;
      // Keeps the two descriptions apart: "fit chart" for the SVG, "fit chart picture" for its
      // PNG.
      if (what.size() >= 5 && what.compare(what.size() - 5, 5, "chart") == 0) what += " picture";
      out.push_back({what, png_path_of(file.suffix), png_key(file.key)});
    }
  }
  return out;
}

std::vector<std::string> with_png_contents(const std::vector<ResultFile>& files,
                                           const std::vector<std::string>& contents) {
  std::vector<std::string> out;
  // Stops at the shorter list, so a file without contents adds nothing.
  for (std::size_t i = 0; i < files.size() && i < contents.size(); ++i) {
    out.push_back(contents[i]);
    if (is_svg(files[i])) out.push_back(svg_to_png(contents[i]));
  }
  return out;
}

std::string written_files(const std::string& prefix, const std::vector<ResultFile>& files) {
  std::string text = prefix;
  // The prefix is written once: "run" gives "run-fit.json, -fitted.dat".
  for (std::size_t i = 0; i < files.size(); ++i) text += (i == 0 ? "" : ", ") + files[i].suffix;
  return text;
}

}  // namespace swctt
