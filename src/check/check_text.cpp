/*
 * Writes a finished CheckOutcome as indented text and computes no findings of its own.
 * write_check_text walks the data sets in order and hands each finding to write_finding and each
 * study to write_convergence, whose small helpers turn a missing value into the word "none". The
 * reaction note, the early end and the totals follow once, after the last data set.
 */
#include "check/check_text.h"

#include <cmath>
#include <string>

#include "check/diagnostics.h"
#include "check/rule_support.h"
#include "output/beta_text.h"
#include "output/number_text.h"

namespace swctt {

namespace {

std::string beta_pair(std::optional<float> beta, float partk) {
  if (!beta) return "none";
  return shortest_text(*beta) + " (" + sor_text(*beta, partk) + ")";
}

std::string extrapolated_text(std::optional<double> beta, float partk) {
  if (!beta) return "none";
  return significant_text(*beta, 7) +
         " (SOR = " + significant_text(check_rules::sor_of(*beta, partk), 5) + ")";
}

// Three cases, tested in this order: fewer than two levels give no order, and `assumed` then holds
// the reason; an empty `assumed` means that the order was estimated, so it can be dereferenced;
// otherwise order 1 was taken, for the reason in `assumed`.
std::string order_text(const RefinementEstimate& e) {
  if (e.powers.size() < 2) return "none (" + e.assumed + ")";
  if (e.assumed.empty()) return significant_text(*e.order, 3);
  return "1 assumed (" + e.assumed + ")";
}

// Power 0 is the deck's own run, which has no factor to show. For XLMIX, the powers -2, -1, 0
// become "XLMIX / 4, XLMIX / 2, the deck".
std::string levels_text(RefinedStep step, const RefinementEstimate& e) {
  std::string text;
  for (const int power : e.powers) {
    if (!text.empty()) text += ", ";
    if (power == 0) {
      text += "the deck";
    } else {
      text += step_name(step);
      text += ' ';
      text += level_text(power);
    }
  }
  return text;
}

std::string part_text(const RefinementEstimate& e) {
  return e.error ? significant_text(*e.error, 3) : std::string("none");
}

void write_convergence(std::ostream& out, const DataSetResult& d, const Convergence& c) {
  const float partk = d.inputs.PARTK;
  out << "  convergence in XLMIX and DT (calculated BETA, continued BETA):\n";
  const auto row = [&](const std::string& label, std::optional<float> calculated,
                       std::optional<float> continued, const std::vector<std::string>& codes) {
    // Labels are padded to 12 columns so that the BETAs line up: "the deck" has 8 characters and
    // gets 4 spaces. A label of 12 or more still gets one space.
    out << "    " << label << std::string(label.size() < 12 ? 12 - label.size() : 1, ' ')
        << beta_pair(calculated, partk) << ", " << beta_pair(continued, partk);
    if (!codes.empty()) {
      out << "; warnings:";
      for (const std::string& code : codes) out << ' ' << code;
    }
    out << '\n';
  };
  row("the deck", d.calculated_beta, d.continued_beta, scheme_warning_codes(d));
  for (const ConvergenceRun& run : c.runs) {
    std::string label = step_name(run.step);
    label += ' ';
    label += level_text(run.power);
    // A level that was refused and one whose run failed both carry their reason in not_run, and
    // neither has BETAs to show. The longest planned label, "XLMIX / 4", has 9 characters, so the
    // padding stays positive.
    if (run.not_run) {
      out << "    " << label << std::string(12 - label.size(), ' ') << "not run: " << *run.not_run
          << '\n';
    } else {
      row(label, run.calculated_beta, run.continued_beta, run.warnings);
    }
  }
  for (const RefinedStep step : {RefinedStep::kXLMIX, RefinedStep::kDT}) {
    const RefinementEstimate& calculated =
        step == RefinedStep::kXLMIX ? c.calculated.xlmix : c.calculated.dt;
    const RefinementEstimate& continued =
        step == RefinedStep::kXLMIX ? c.continued.xlmix : c.continued.dt;
    out << "    order in " << step_name(step) << ": calculated " << order_text(calculated)
        << ", continued " << order_text(continued);
    // The levels named are those behind the calculated BETA; the continued one may rest on fewer,
    // since a run without a continued BETA is left out of its estimate.
    if (calculated.powers.size() > 1) out << ", from " << levels_text(step, calculated);
    out << '\n';
  }
  // XLMIX is the model's dispersion as well as its cell: the change with
  // XLMIX is physics, the dispersion's effect on the moment BETA, and only
  // the change with DT is an error of the numbers.
  out << "    numerical error of the deck's BETA (the DT part): calculated "
      << part_text(c.calculated.dt) << ", continued " << part_text(c.continued.dt) << '\n';
  out << "    the dispersion's effect on the moment BETA (the XLMIX part, against the "
         "dispersion-free limit): calculated "
      << part_text(c.calculated.xlmix) << ", continued " << part_text(c.continued.xlmix) << '\n';
  out << "    dispersion-free limit (both parts extrapolated): calculated BETA "
      << extrapolated_text(c.calculated.extrapolated, partk) << ", continued BETA "
      << extrapolated_text(c.continued.extrapolated, partk) << '\n';
}

}  // namespace

void write_finding(std::ostream& out, const Diagnostic& f, const char* indent) {
  out << indent;
  // Layer 0 marks a finding about the data set as a whole, which gets no layer prefix. The deck's
  // own LAYER number is added where it differs from the position.
  if (f.layer > 0) {
    out << "layer " << f.layer;
    if (f.LAYER != f.layer) out << " (LAYER " << f.LAYER << ")";
    out << ": ";
  }
  out << (f.severity == Severity::kWarning ? "warning " : "note ") << f.code << ": " << f.message
      << '\n';
  if (!f.advice.empty()) out << indent << "    what to change: " << f.advice << '\n';
}

std::string level_text(int power) {
  std::string text(power < 0 ? "/ " : "x ");
  // The sign has chosen the symbol, so the shift needs the magnitude alone: power -2 gives 1 << 2
  // = 4, hence "/ 4". Power 0 would read "x 1".
  text += std::to_string(1 << std::abs(power));
  return text;
}

void write_check_text(std::ostream& out, const CheckOutcome& outcome) {
  for (const CheckedDataSet& checked : outcome.data_sets) {
    const DataSetResult& d = checked.result;
    out << "data set " << d.number << ": ";
    if (d.beta_cause) {
      out << "no BETA (" << *d.beta_cause << ")\n";
    } else {
      out << beta_text(d) << '\n';
    }
    for (const Diagnostic& f : checked.findings) write_finding(out, f, "  ");
    if (checked.findings.empty()) out << "  nothing to warn of\n";
    if (checked.convergence) write_convergence(out, d, *checked.convergence);
  }
  if (outcome.reaction_note) {
    out << "data set " << outcome.reaction_note->data_set << ", ";
    write_finding(out, *outcome.reaction_note, "");
  }
  // Says that the list is cut short, but not why: the text of `failure` is left to the caller.
  if (outcome.failure)
    out << "the run ended early; the data sets after its failure are not checked\n";
  out << outcome.warnings << (outcome.warnings == 1 ? " warning, " : " warnings, ") << outcome.notes
      << (outcome.notes == 1 ? " note" : " notes") << " in " << outcome.data_sets.size()
      << (outcome.data_sets.size() == 1 ? " data set" : " data sets") << '\n';
  out.flush();
}

}  // namespace swctt
