#pragma once

#include <limits>

namespace swctt {

// Every formula is evaluated in long double and rounded once when stored; the
// results match the reference reports only with the x87 64-bit mantissa.
static_assert(std::numeric_limits<long double>::digits == 64,
              "swctt needs long double with a 64-bit mantissa (x87 extended)");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "swctt needs IEEE single-precision float");

/// Extended-precision intermediate of a formula.
using Wide = long double;

/// Rounds an extended intermediate to a stored real (to nearest, ties to even).
inline float to_real(Wide value) { return static_cast<float>(value); }

/// Widens a stored real exactly.
inline Wide wide(float value) { return static_cast<Wide>(value); }

}  // namespace swctt
