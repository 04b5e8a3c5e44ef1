#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "field/field_model.h"

namespace swctt {

/// The field model's response table: the deck model's columns, the time
/// since the production start and the cover tracer's.
inline constexpr const char* kFieldResponseCsvHeader =
    "data_set,step,TIME_days,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CCQ_conc_ft3,"
    "CAAVE_conc,CBAVE_conc,CCAVE_conc\n";
/// Each layer's produced amounts per response step.
inline constexpr const char* kFieldLayersCsvHeader =
    "data_set,layer,LAYER,step,TIME_days,QSTEP_bbl,CA2Q_conc_ft3,CB2Q_conc_ft3,CC2Q_conc_ft3\n";

/// The rows of data set `number`, numbers in their shortest exact form.
void write_field_response_rows(std::ostream& out, int number, const FieldResult& r);
void write_field_layers_rows(std::ostream& out, int number, const FieldResult& r);

/// A data set's field run as JSON: inputs, layers (dispersivity, grid,
/// balance at the end), response steps, moments, BETAs and SOR.
nlohmann::ordered_json field_data_set_json(int number, const FieldResult& r);

/// How the layers were modelled around the well when a drift was named,
/// e.g. "around the well: 300 cells x 36 sectors per layer, ..."; none
/// along one radius.
std::optional<std::string> around_the_well_text(const FieldResult& r);

/// A line for each layer of data set `number` that lost more than
/// kNotedLostShare of a tracer beyond its grid.
std::vector<std::string> lost_tracer_notes(int number, const FieldResult& r);

/// The warning for a drift beyond kWarnedDriftReach in some layer of
/// `deck` (the layer it carries farthest, in shares of the radius), e.g.
/// "the drift carries the bank of layer 1 6 ft, 37 % of its radius of 16 ft
/// (more than a third): ..."; none within.
std::optional<std::string> drift_reach_warning(const DeckValues& deck, const Schedule& schedule);

/// "calculated BETA = x (SOR = y), continued BETA = ..." with 7 significant digits.
std::string field_beta_text(const FieldResult& r);

/// What the field model leaves of the deck, for the output.
inline constexpr const char* kFieldModelNote =
    "field model: the schedule gives the test's periods, rates and tracers; the deck's QITOT, "
    "QPTOT, TINJ, TFLOW, TSOAK and TPROD are not used (DT sets the response step), and no "
    "report file is written";

}  // namespace swctt
