#include "cli/csv_tables.h"

#include <cstddef>
#include <optional>

#include "cli/number_text.h"

namespace swctt {

namespace {

// Columns are separated by commas and rows end with a line feed; no field
// ever holds a comma or a quote, so nothing is quoted.
void put(std::ostream& out, float value) { out << ',' << shortest_text(value); }

void put(std::ostream& out, const std::optional<float>& value) {
  out << ',';
  if (value) out << shortest_text(*value);
}

}  // namespace

void write_response_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets) {
  out << "data_set,step,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CAAVE_conc,CBAVE_conc\n";
  for (const DataSetResult& d : data_sets) {
    for (const ResponseStep& r : d.response) {
      out << d.number << ',' << r.step;
      put(out, r.QCUM);
      put(out, r.QSTEP);
      put(out, r.CAQ);
      put(out, r.CBQ);
      put(out, r.CAAVE);
      put(out, r.CBAVE);
      out << '\n';
    }
  }
}

void write_layers_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets) {
  out << "data_set,layer,LAYER,step,TIME_days,BBLS_bbl,MBTOT_conc_ft3,CA2Q_conc_ft3,"
         "CB2Q_conc_ft3\n";
  for (const DataSetResult& d : data_sets) {
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
      const LayerResult& layer = d.layers[i];
      for (const ProductionStep& p : layer.steps) {
        out << d.number << ',' << (i + 1) << ',' << layer.inputs.LAYER << ',' << p.step;
        put(out, p.TIME);
        put(out, p.BBLS);
        put(out, p.MBTOT);
        put(out, p.CA2Q);
        put(out, p.CB2Q);
        out << '\n';
      }
    }
  }
}

}  // namespace swctt
