#include "thread_pools.h"

#include <pthread.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "errors.h"
#include "parallel/thread_count.h"

namespace swctt::python {

namespace py = pybind11;

unsigned thread_count(const py::handle& threads) {
  std::optional<std::string> environment;
  if (const char* value = std::getenv(kThreadsVariable)) environment = value;
  if (threads.is_none()) return raising<RunFailure>([&] { return run_threads({}, environment); });
  if (!PyIndex_Check(threads.ptr())) throw py::type_error("threads is an int, or None");
  const std::string text = py::str(threads).cast<std::string>();
  return raising<RunFailure>([&] { return parse_thread_count(text, "threads"); });
}

namespace {

// The pools of this process, never destroyed: a worker waits for tasks until
// the process ends. A child made by fork() has none of their threads, and
// their locks may be in any state there, so it starts with pools of its own
// and leaves its parent's alone.
struct Pools {
  std::mutex mutex;
  std::map<unsigned, std::unique_ptr<ThreadPool>> by_size;
};
Pools* current = nullptr;

void start_afresh() { current = new Pools; }  // the parent's are abandoned

}  // namespace

ThreadPool* shared_pool(unsigned threads) {
  if (threads < 2) return nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    start_afresh();
    ::pthread_atfork(nullptr, nullptr, start_afresh);
  });
  Pools& pools = *current;
  const std::lock_guard<std::mutex> lock(pools.mutex);
  std::unique_ptr<ThreadPool>& pool = pools.by_size[threads];
  if (!pool) pool = std::make_unique<ThreadPool>(threads);
  return pool.get();
}

}  // namespace swctt::python
