#include "api/fit.h"

#include <utility>

namespace swctt {

FitJobResult fit_data_set(const FitSpec& spec, const DeckValues& base, MeasuredData data,
                          const FitHooks& hooks) {
  return run_fit_job(spec, base, std::move(data), hooks);
}

}  // namespace swctt
