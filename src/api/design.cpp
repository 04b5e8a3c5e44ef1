#include "api/design.h"

#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"

namespace swctt {

DesignOutcome design_data_set(const DeckValues& base, const DesignOptions& options,
                              ThreadPool* pool, ProgressMeter* progress, const StopSignal* stop) {
  // The plan must run, as the command's reading of it does.
  ForwardModel model;
  model.run_text(deck_text(base), options.deck);
  const DesignRequest request = design_request(base, options);
  if (pool != nullptr) return run_design(request, *pool, progress, stop);
  ThreadPool calling_thread(1);
  return run_design(request, calling_thread, progress, stop);
}

}  // namespace swctt
