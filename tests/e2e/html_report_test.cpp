// The fit's HTML report opened in headless Chromium: every chart drawn with
// a size, nothing wider than the window, legible text; printed to PDF, each
// page drawn and read back for content inside its margins, and the PDF's
// text holding the headline's numbers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "fit/free_values/deck_values.h"
#include "fit/model/forward_model.h"
#include "support/headless_browser.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// The number as the headline writes it: 5 significant digits.
std::string five_digits(double value) {
  std::ostringstream text;
  text.precision(5);
  text << value;
  return text.str();
}

// The inked pixels of the columns from `first` up to `last` (not included).
std::size_t ink_between(const PngPicture& picture, int first, int last) {
  std::size_t ink = 0;
  for (int x = std::max(first, 0); x < last && x < picture.width; ++x) {
    ink += picture.inked_columns[static_cast<std::size_t>(x)];
  }
  return ink;
}

TEST(HtmlReport, OpensInChromiumWithEveryChartDrawnAndPrintsTheHeadline) {
  test::TempDir dir;
  DeckValues truth = validation_deck(60);
  ForwardModel model;
  dir.write("m.csv", measured_csv(sample_response(model.run(truth), SamplingPlan{})));
  DeckValues start = truth;
  start.layers[0].SOR = 0.2F;
  dir.write("base.dat", deck_text(start));
  const test::ProgramResult fit = test::run_with_pipes(
      test::swctt_binary(),
      {"fit", "--deck", "base.dat", "--data", "m.csv", "--out", "well", "--uncertain",
       "PARTK=4:0.3", "--bootstrap", "30", "--quiet", "--png", "--html", "report.html"},
      "", dir.path());
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_NE(fit.out.find("wrote report.html\n"), std::string::npos) << fit.out;
  const nlohmann::json json = nlohmann::json::parse(dir.read("well-fit.json"));
  const nlohmann::json& sor = json["sor"][0];

  const test::HeadlessBrowser browser(dir.path());
  const std::string dom = browser.dom(test::with_layout_probe(dir.path() / "report.html"));
  // The fit chart and the uncertainty grid.
  EXPECT_NE(dom.find("data-layout=\"charts=2 drawn=2 fits=true legible=true\""), std::string::npos)
      << dom.substr(0, 400);

  // On screen at the width of an A4 page: inked, and nothing drawn in the
  // margin right of the text's column.
  const PngPicture screen = browser.screenshot(dir.path() / "report.html", 794, 3000);
  EXPECT_EQ(screen.width, 794);
  EXPECT_GT(screen.inked, 0.02);
  // The body is 186 mm (703 px) wide and centred: 45 px either side.
  EXPECT_EQ(ink_between(screen, 0, 40), 0u);
  EXPECT_EQ(ink_between(screen, 754, 794), 0u);

  const std::filesystem::path pdf = browser.print(dir.path() / "report.html", "report.pdf");
  const std::string text = test::pdf_text(pdf);
  for (const std::string& number :
       {five_digits(sor["p50"].get<double>()), five_digits(sor["p5_p95"][0].get<double>()),
        five_digits(sor["p5_p95"][1].get<double>()),
        five_digits(sor["p10_p90"][0].get<double>())}) {
    EXPECT_NE(text.find(number), std::string::npos) << number << "\n" << text.substr(0, 600);
  }
  for (const char* words : {"P5-P95", "Monte Carlo", "linearised 95 % interval", "The test",
                            "Model-error diagnostics", "Methods"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  // Every page drawn, none blank, A4 at 50 dpi (413 x 585 pixels).
  const std::vector<PngPicture> pages = test::pdf_pages(pdf, 50);
  ASSERT_GE(pages.size(), 2u);
  for (const PngPicture& page : pages) {
    EXPECT_NEAR(page.width, 413, 2);
    EXPECT_NEAR(page.height, 585, 2);
    EXPECT_GT(page.inked, 0.005);
    // The page's margins of 12 mm (24 px) hold nothing: no overflow.
    EXPECT_EQ(ink_between(page, 0, 20), 0u);
    EXPECT_EQ(ink_between(page, page.width - 20, page.width), 0u);
  }
}

TEST(HtmlReport, ADesignsPageOpensWithItsChartsAndPrintsItsHeadline) {
  test::TempDir dir;
  dir.write("plan.dat", deck_text(validation_deck(200)));
  const test::ProgramResult design =
      test::run_with_pipes(test::swctt_binary(),
                           {"design", "--deck", "plan.dat", "--vary", "TSOAK=2:6:2", "--check", "0",
                            "--quiet", "--html", "design.html"},
                           "", dir.path());
  ASSERT_EQ(design.status, 0) << design.err;
  const test::HeadlessBrowser browser(dir.path());
  const std::string dom = browser.dom(test::with_layout_probe(dir.path() / "design.html"));
  // The charts of the search and of the best design's samples, in one SVG.
  EXPECT_NE(dom.find("data-layout=\"charts=1 drawn=1 fits=true legible=true\""), std::string::npos)
      << dom.substr(0, 400);
  const std::string text = test::pdf_text(browser.print(dir.path() / "design.html", "design.pdf"));
  for (const char* words : {"best design: TSOAK", "predicted standard error of SOR", "The plan",
                            "Schedule", "warning: the best design lies on the edge"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text.substr(0, 600);
  }
}

}  // namespace
}  // namespace swctt
