#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "results/tracer.h"

namespace swctt {

/// A name a laboratory gives a tracer's column, as headers are compared
/// (normalised_header: "Ethyl acetate (mg/L)" is "ethylacetate").
struct TracerName {
  std::string_view name;      ///< normalised
  std::string_view shown;     ///< as the guide's table shows it
  Tracer tracer;              ///< the role it has by default
  std::string_view chemical;  ///< the compound, one word, "" for a role's own name
  /// For an ester: the alcohol its hydrolysis makes (its `chemical`); that
  /// alcohol's column is then B, whatever its default role.
  std::string_view product;
};

/// Every name, in the order of the guide's table.
std::span<const TracerName> tracer_names();

/// The tracer name `normalised` is, or none.
const TracerName* find_tracer_name(std::string_view normalised);

/// The table of tracer names in Markdown, as docs/guide/measured-data.md
/// holds it: one row per role, the names in the table's order.
std::string tracer_names_table();

}  // namespace swctt
