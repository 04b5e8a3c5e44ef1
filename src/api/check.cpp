/*
 * Wraps deck text held in memory in a string stream, which the check job reads.
 */
#include "api/check.h"

#include <sstream>

namespace swctt {

CheckOutcome check_deck_text(const std::string& text, const std::string& name,
                             const CheckSpec& spec, const CheckHooks& hooks) {
  std::istringstream in(text);
  return run_check_job(spec, in, name, hooks);
}

}  // namespace swctt
