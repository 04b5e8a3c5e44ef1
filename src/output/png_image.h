#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// The pixels a PNG holds, read back: its size and whether any pixel is not
/// the background white.
struct PngPicture {
  int width = 0, height = 0;
  double inked = 0;                        ///< the share of pixels darker than near-white
  std::vector<std::size_t> inked_columns;  ///< per column from the left, its inked pixels
};

/// The PNG of an SVG document, drawn in process by librsvg onto a cairo
/// image at `scale` times the document's own size, over white: a picture
/// for report templates that take no SVG. Throws swctt::Error when the SVG
/// cannot be read or the picture cannot be made.
std::string svg_to_png(std::string_view svg, double scale = 2);

/// Reads a PNG back (cairo); throws swctt::Error when it is no PNG.
PngPicture read_png(std::string_view png);

/// The path of the PNG beside an SVG's: "out/a-fit.svg" gives
/// "out/a-fit.png".
std::string png_path_of(const std::string& svg_path);

}  // namespace swctt
