#pragma once

#include <string>

#include "fit/outputs/outcome.h"
#include "output/html_document.h"

namespace swctt {

/// The interpretation an engineer hands over, as one self-contained HTML
/// page (--html): the headline SOR with its uncertainty and sources, the
/// test's inputs (the data set's values, its schedule, the layers), the
/// check's findings on the fitted run, the fit's chart and table,
/// correlations, the uncertainty with its chart, alternatives, the
/// residual tests, every warning and a short account of the methods.
std::string fit_html(const FitOutcome& outcome);

/// The tables of a deck's first data set for a report: its values, the
/// schedule of its phases and its layers (under `layers_title`).
void deck_tables(HtmlDocument& html, const DeckValues& deck, const std::string& layers_title);

}  // namespace swctt
