#pragma once

// The rules of the check, each adding the findings that hold to `out`.

#include <cstddef>

#include "check/diagnostics.h"
#include "check/rule_support.h"

namespace swctt::check_rules {

// Of the data set (deck_rules.cpp).
void check_storage(const DataSetResult& d, Findings& out);
void check_beta_cause(const DataSetResult& d, Findings& out);
void check_small_cinj(const DataSetResult& d, Findings& out);
void check_partial_steps(const DataSetResult& d, Findings& out);

// Of the produced response (interpretation_rules.cpp).
void check_short_production(const DataSetResult& d, Findings& out);

// Of a layer (scheme_rules.cpp, interpretation_rules.cpp).
void check_negative_weights(const DataSetResult& d, std::size_t layer, Findings& out);
void check_front(const DataSetResult& d, std::size_t layer, Findings& out);
void check_stranded_tracer(const DataSetResult& d, std::size_t layer, Findings& out);
void check_short_soak(const DataSetResult& d, std::size_t layer, Findings& out);

}  // namespace swctt::check_rules
