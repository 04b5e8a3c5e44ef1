#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "output/png_image.h"

namespace swctt::test {

/// Debian's Chromium, headless, on a fresh profile of its own in `directory`
/// (no sandbox only when this process is root, which the sandbox refuses).
class HeadlessBrowser {
 public:
  explicit HeadlessBrowser(std::filesystem::path directory);

  /// The page's DOM after its scripts ran (--dump-dom).
  std::string dom(const std::filesystem::path& page) const;
  /// A screenshot of the page in a window of `width` x `height` pixels.
  PngPicture screenshot(const std::filesystem::path& page, int width, int height) const;
  /// The page printed to PDF (no header or footer), its path.
  std::filesystem::path print(const std::filesystem::path& page, const std::string& name) const;

 private:
  std::vector<std::string> arguments() const;
  std::filesystem::path directory_;
};

/// The text of a PDF (pdftotext, in reading order).
std::string pdf_text(const std::filesystem::path& pdf);

/// Each page of a PDF drawn at `dpi` (pdftoppm), read back.
std::vector<PngPicture> pdf_pages(const std::filesystem::path& pdf, int dpi);

/// A copy of the HTML page `page` with a script that, once the page has
/// loaded, writes on the body's data-layout attribute how many charts
/// (SVG elements) it has, how many are drawn with a non-zero size, whether
/// the page fits the window's width (no overflow) and whether every text is
/// at least 8 px: "charts=3 drawn=3 fits=true legible=true".
std::filesystem::path with_layout_probe(const std::filesystem::path& page);

}  // namespace swctt::test
