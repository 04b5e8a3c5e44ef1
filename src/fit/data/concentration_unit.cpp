#include "fit/data/concentration_unit.h"

#include <cmath>

#include "check/diagnostics.h"
#include "output/number_text.h"

namespace swctt {

std::optional<std::string> concentration_unit_warning(const DataSetInputs& inputs) {
  const double cinj = inputs.CINJ;
  // A CINJ of 0 or less is the check's to refuse; here it runs to nothing.
  if (!(cinj > 0) || !small_against_floor(cinj)) return std::nullopt;
  // The power of ten that brings CINJ to 1 or more.
  const double factor = std::pow(10.0, std::ceil(-std::log10(cinj)));
  return "CINJ = " + significant_text(cinj, 6) +
         " is small against the scheme's fixed concentration floor 1.0E-7, which is " +
         significant_text(floor_share(cinj), 3) +
         " of it (more than 1.0E-5): the results depend on the concentration unit; give CINJ and "
         "the measured concentrations in a unit in which CINJ is at least 1 (for example ppm; "
         "multiplied by " +
         significant_text(factor, 6) + ", CINJ is " + significant_text(cinj * factor, 6) + ")";
}

}  // namespace swctt
