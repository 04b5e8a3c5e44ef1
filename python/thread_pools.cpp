#include "thread_pools.h"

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

ThreadPool* shared_pool(unsigned threads) {
  if (threads < 2) return nullptr;
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<ThreadPool>> pools;
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<ThreadPool>& pool = pools[threads];
  if (!pool) pool = std::make_unique<ThreadPool>(threads);
  return pool.get();
}

}  // namespace swctt::python
