#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "results/run_results.h"

namespace swctt {

/// The results of a run as one JSON document: the deck's name and, per data
/// set, its inputs, its layers (inputs, derived quantities, NFRONT, how the
/// production ended), the moments, the calculated and continued BETA, QBARA,
/// QBARB and the SOR each BETA implies, `beta_cause` (why a response gives
/// no BETA) and the `warnings` of `swctt check`. Keys are the quantities'
/// names; a value that does not exist (no continuation, a refused data set,
/// a response without B) is null.
nlohmann::ordered_json results_json(const std::string& deck,
                                    const std::vector<DataSetResult>& data_sets);

/// One data set of the document above.
nlohmann::ordered_json data_set_json(const DataSetResult& d);

/// The document above written data set by data set, so that it need not be
/// held whole: head(), element() for each data set in order, then tail();
/// the pieces together are the text json_text() gives of results_json().
class ResultsJsonWriter {
 public:
  explicit ResultsJsonWriter(const std::string& deck);

  const std::string& head() const { return head_; }
  std::string element(const DataSetResult& d);
  std::string tail() const;

 private:
  std::string head_, tail_;
  std::size_t count_ = 0;
};

}  // namespace swctt
