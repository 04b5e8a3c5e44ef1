#pragma once

#include <string>
#include <vector>

namespace swctt {

/// A file a fit writes: PREFIX followed by its suffix.
struct ResultFile {
  std::string what;    ///< in messages: "fit table"
  std::string suffix;  ///< after the prefix: "-fit.csv"
  std::string key;     ///< under "files" in the fit's JSON; empty for the JSON itself
};

/// The files of a fit: the result, the fitted deck, the table, the chart;
/// with a schedule (the field model's fit) the fitted schedule after the
/// fitted deck, since the schedule's values (the dispersivity, the drift)
/// have no place in a deck.
std::vector<ResultFile> fit_result_files(bool schedule);

/// The files of a scan: its table and its chart.
std::vector<ResultFile> scan_result_files();

/// `files` with a PNG after every SVG ("-fit.svg" is followed by "-fit.png",
/// keyed as the SVG with "_png" for "_svg" or "png" for "svg").
std::vector<ResultFile> with_png_files(const std::vector<ResultFile>& files);

/// The contents of `files` (without PNGs) with the PNG of every SVG's
/// contents after it, as with_png_files lists them.
std::vector<std::string> with_png_contents(const std::vector<ResultFile>& files,
                                           const std::vector<std::string>& contents);

/// "PREFIX-fit.json, -fitted.dat, -fit.csv": the files, for the line that
/// says what was written.
std::string written_files(const std::string& prefix, const std::vector<ResultFile>& files);

}  // namespace swctt
