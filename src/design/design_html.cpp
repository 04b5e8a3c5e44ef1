/*
 * Builds the HTML page of a design outcome by feeding an HtmlDocument in reading order, from the
 * headline down to the method. Charts, warnings and result text come from the functions that also
 * serve the result files and the printed text, so the page agrees with them.
 */
#include "design/design_html.h"

#include <sstream>

#include "design/design_files.h"
#include "design/design_text.h"
#include "fit/outputs/html_report.h"
#include "output/html_document.h"
#include "output/number_text.h"
#include "output/svg_chart.h"
#include "state/shown_text.h"

namespace swctt {

std::string design_html(const DesignOutcome& outcome) {
  HtmlDocument html("Tracer test design: " + shown_name(outcome.request.deck_name));
  if (outcome.chosen) {
    // `chosen` may be the plan itself or the best of a grid; the headline names the varied values
    // only in the second case.
    const double error = outcome.chosen->prediction.sor_error();
    std::string headline =
        outcome.grid && outcome.grid->best
            ? "best design: " +
                  design_values_text(outcome.grid->axes,
                                     outcome.grid->designs[*outcome.grid->best].values)
            : std::string("the plan");
    // A non-finite error stands for an undetermined SOR, so the reason is given in place of a
    // number.
    headline += std::isfinite(error)
                    ? ": predicted standard error of SOR " + significant_text(error, 4) +
                          " at SOR " + significant_text(outcome.request.guess, 5)
                    : ": SOR is undetermined (" + outcome.chosen->prediction.undetermined + ")";
    html.headline(headline);
  } else {
    html.headline("no design of the grid within the limits determines SOR");
  }
  html.warnings(design_warnings(outcome));
  html.heading(2, "The plan");
  deck_tables(html, outcome.request.plan.deck, "Layers");
  html.heading(2, "Charts");
  html.figure(render_svg(design_charts(outcome)), "");
  html.heading(2, "The result in full");
  // print_design writes to a stream, so its text is captured here; it goes in preformatted because
  // its tables are aligned with blanks.
  std::ostringstream text;
  print_design(text, outcome);
  html.preformatted(text.str());
  html.heading(2, "Methods");
  html.paragraph(
      "Each design is run at the guessed SOR; its planned samples, with the stated noise, give "
      "the Jacobian of the fit's residuals in noise units, whose inverse normal matrix predicts "
      "the standard errors of the free values (and PARTK's uncertainty through the derivative "
      "by PARTK). The chosen design is then checked by simulated tests: noisy data sets made "
      "from it and fitted as measured data would be, whose spread is compared with the "
      "prediction.");
  return html.finish();
}

}  // namespace swctt
