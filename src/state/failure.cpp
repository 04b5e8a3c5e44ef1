/*
 * Builds run failures without throwing them; the numbers come from the run state at the call, the
 * exit status stays 1.
 */
#include "state/failure.h"

namespace swctt {

Error data_set_failure(const RunState& s, std::string_view cause) {
  return Error("data set " + std::to_string(s.data_set_number) + ": " + std::string(cause));
}

Error layer_failure(const RunState& s, std::string_view cause) {
  return Error("data set " + std::to_string(s.data_set_number) + ", layer " +
               std::to_string(s.LAYER) + ": " + std::string(cause));
}

}  // namespace swctt
