/*
 * Drives command-line programs to show how a generated page really looks: Chromium loads an HTML
 * file and yields its DOM, a picture or a PDF, and the pdftotext and pdftoppm tools turn a PDF
 * back into text or pictures. Each call starts one process and waits for its result, taken from
 * standard output or from a file written beside the input or in the browser's directory. The
 * layout probe works in two steps: it writes an altered copy of a page, whose findings then show
 * up in the DOM dump of that copy.
 */
#include "support/headless_browser.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace swctt::test {

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// A non-zero exit status is recorded as a test failure but does not stop the caller, which goes on
// with whatever output there was.
std::string run_checked(const std::string& program, const std::vector<std::string>& args,
                        const std::filesystem::path& directory) {
  const ProgramResult result = run_with_pipes(program, args, "", directory);
  EXPECT_EQ(result.status, 0) << program << ": " << result.err;
  return result.out;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::vector<std::string> HeadlessBrowser::arguments() const {
  std::vector<std::string> args{"--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--hide-scrollbars",
                                "--user-data-dir=" + (directory_ / "chromium-profile").string()};
  if (geteuid() == 0) args.emplace_back("--no-sandbox");
  return args;
}

std::string HeadlessBrowser::dom(const std::filesystem::path& page) const {
  std::vector<std::string> args = arguments();
  args.insert(args.end(), {"--virtual-time-budget=5000", "--dump-dom", "file://" + page.string()});
  return run_checked(kChromium, args, directory_);
}

PngPicture HeadlessBrowser::screenshot(const std::filesystem::path& page, int width,
                                       int height) const {
  // One fixed name, so each screenshot replaces the last; the picture is read into memory before
  // returning.
  const std::filesystem::path png = directory_ / "screenshot.png";
  std::vector<std::string> args = arguments();
  args.insert(args.end(), {"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                           "--screenshot=" + png.string(), "file://" + page.string()});
  run_checked(kChromium, args, directory_);
  return read_png(read_file(png));
}

std::filesystem::path HeadlessBrowser::print(const std::filesystem::path& page,
                                             const std::string& name) const {
  const std::filesystem::path pdf = directory_ / name;
  std::vector<std::string> args = arguments();
  args.insert(args.end(), {"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(),
                           "file://" + page.string()});
  run_checked(kChromium, args, directory_);
  return pdf;
}

std::string pdf_text(const std::filesystem::path& pdf) {
  // The final "-" sends the text to standard output, which run_checked returns.
  return run_checked("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}, pdf.parent_path());
}

std::vector<PngPicture> pdf_pages(const std::filesystem::path& pdf, int dpi) {
  const std::filesystem::path prefix = pdf.parent_path() / "page";
  run_checked("/usr/bin/pdftoppm",
              {"-r", std::to_string(dpi), "-png", pdf.string(), prefix.string()},
              pdf.parent_path());
  std::vector<std::filesystem::path> files;
  // Takes every page-*.png beside the PDF, so that directory should hold the pages of one document
  // only.
  for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("page-", 0) == 0 && entry.path().extension() == ".png")
      files.push_back(entry.path());
  }
  // Directory order is unspecified; pdftoppm pads page numbers to equal width (page-01 to
  // page-12), so name order is page order.
  std::sort(files.begin(), files.end());
  std::vector<PngPicture> pages;
  for (const std::filesystem::path& file : files) pages.push_back(read_png(read_file(file)));
  return pages;
}

std::filesystem::path with_layout_probe(const std::filesystem::path& page) {
  std::string html = read_file(page);
  // An SVG counts as drawn only if it also contains a polyline, circle or text, so an empty frame
  // with a size does not.
  const std::string probe = R"(<script>
window.addEventListener('load', () => {
  const charts = [...document.querySelectorAll('svg')];
  const drawn = charts.filter(c => { const r = c.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && c.querySelector('polyline, circle, text') !== null; });
  const fits = document.documentElement.scrollWidth <= window.innerWidth;
  const legible = [...document.querySelectorAll('p, td, th, li, figcaption')]
    .every(e => parseFloat(getComputedStyle(e).fontSize) >= 8);
  document.body.setAttribute('data-layout',
    'charts=' + charts.length + ' drawn=' + drawn.length + ' fits=' + fits + ' legible=' + legible);
});
</script>)";
  // The last closing tag is sought, and without one the script goes at the end.
  const std::size_t end = html.rfind("</body>");
  html.insert(end == std::string::npos ? html.size() : end, probe);
  // The copy stays in the page's directory so that relative links still resolve.
  const std::filesystem::path probed = page.parent_path() / ("probed-" + page.filename().string());
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(probed, std::ios::binary) << html;
  return probed;
}

}  // namespace swctt::test
