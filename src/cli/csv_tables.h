#pragma once

#include <ostream>
#include <vector>

#include "results/run_results.h"

namespace swctt {

/// The well's response, one row per data set and step 1..NMAX:
/// data_set,step,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CAAVE_conc,CBAVE_conc.
/// Numbers in their shortest exact form; CAAVE and CBAVE are empty for a
/// step that produced no volume. Refused data sets have no rows.
void write_response_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets);

/// Every recorded production step of every layer:
/// data_set,layer,LAYER,step,TIME_days,BBLS_bbl,MBTOT_conc_ft3,CA2Q_conc_ft3,CB2Q_conc_ft3.
/// `layer` is the layer's place in its data set from 1, `LAYER` its number in the deck.
void write_layers_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets);

/// The header rows of the two tables, line feed included.
inline constexpr const char* kResponseCsvHeader =
    "data_set,step,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CAAVE_conc,CBAVE_conc\n";
inline constexpr const char* kLayersCsvHeader =
    "data_set,layer,LAYER,step,TIME_days,BBLS_bbl,MBTOT_conc_ft3,CA2Q_conc_ft3,CB2Q_conc_ft3\n";

/// The rows of one data set, as the tables above hold them, for tables
/// written data set by data set.
void write_response_rows(std::ostream& out, const DataSetResult& d);
void write_layers_rows(std::ostream& out, const DataSetResult& d);

}  // namespace swctt
