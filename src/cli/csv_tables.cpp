/*
 * Writes the deck model's results as two comma-separated tables, one of the well's response and
 * one of the production steps of each layer. The whole-table functions put the header first and
 * then call the row functions once per data set, so tables written set by set get identical rows.
 * The order of the put calls has to match the header constants.
 */
#include "cli/csv_tables.h"

#include <cstddef>
#include <optional>

#include "output/number_text.h"

namespace swctt {

namespace {

// Columns are separated by commas and rows end with a line feed; no field
// ever holds a comma or a quote, so nothing is quoted.
void put(std::ostream& out, float value) { out << ',' << shortest_text(value); }

// The comma goes out before the test, so a missing value leaves an empty field and the later
// columns stay in place.
void put(std::ostream& out, const std::optional<float>& value) {
  out << ',';
  if (value) out << shortest_text(*value);
}

}  // namespace

void write_response_rows(std::ostream& out, const DataSetResult& d) {
  for (const ResponseStep& r : d.response) {
    // The first column has no put call, because put writes a comma ahead of its value.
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

void write_layers_rows(std::ostream& out, const DataSetResult& d) {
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

void write_response_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets) {
  out << kResponseCsvHeader;
  for (const DataSetResult& d : data_sets) write_response_rows(out, d);
}

void write_layers_csv(std::ostream& out, const std::vector<DataSetResult>& data_sets) {
  out << kLayersCsvHeader;
  for (const DataSetResult& d : data_sets) write_layers_rows(out, d);
}

}  // namespace swctt
