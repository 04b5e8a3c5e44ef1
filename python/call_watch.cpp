#include "call_watch.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace swctt::python {

namespace py = pybind11;

namespace {

constexpr std::chrono::milliseconds kWatchInterval{50};

// Python runs signal handlers on its main thread only: there alone is a
// watcher of signals worth having.
bool on_main_thread() {
  const py::object threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// The work's end, as the watcher waits for it.
class Completion {
 public:
  void finish() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
  }
  // Waits up to one interval; true once the work has ended.
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, kWatchInterval, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
};

// Hands the count to the Python callable when it has moved; with the
// interpreter lock held.
class ProgressCalls {
 public:
  ProgressCalls(const py::handle& callable, const PolledProgress& progress)
      : callable_(callable), progress_(progress) {}

  void deliver() {
    if (callable_.is_none()) return;
    const PolledProgress::Reading now = progress_.reading();
    if (now.label.empty()) return;
    if (now.label == last_.label && now.done == last_.done && now.total == last_.total) return;
    last_ = now;
    const py::object progress_type = py::module_::import("swctt").attr("Progress");
    callable_(progress_type(now.label, now.done, now.total, now.unit, now.elapsed));
  }

 private:
  py::handle callable_;
  const PolledProgress& progress_;
  PolledProgress::Reading last_;
};

}  // namespace

void PolledProgress::start(const std::string& label, std::size_t total, const std::string& unit) {
  const std::lock_guard<std::mutex> lock(mutex_);
  now_ = {label, unit, 0, total, 0};
  started_ = std::chrono::steady_clock::now();
}

void PolledProgress::advance() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++now_.done;
}

void PolledProgress::set(std::size_t done) {
  const std::lock_guard<std::mutex> lock(mutex_);
  now_.done = done;
}

PolledProgress::Reading PolledProgress::reading() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  Reading reading = now_;
  if (!reading.label.empty()) {
    reading.elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  }
  return reading;
}

void watched_call(const py::handle& progress, const std::function<void(const CallHooks&)>& work) {
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::type_error("progress is a callable, or None (not an object of type " +
                         std::string(Py_TYPE(progress.ptr())->tp_name) + ")");
  }
  StopSignal stop{0};
  PolledProgress polled;
  const CallHooks hooks{&stop, &polled};
  std::exception_ptr failure;
  Completion completion;
  const auto body = [&] {
    try {
      work(hooks);
    } catch (...) {
      failure = std::current_exception();
    }
    completion.finish();
  };
  ProgressCalls calls(progress, polled);
  std::optional<py::error_already_set> raised;
  // A watch of the interpreter lock's holder: signals and progress, until
  // the work has ended; the first exception stops the work.
  const auto watch = [&](bool signals) {
    for (;;) {
      bool ended = false;
      {
        const py::gil_scoped_release release;
        ended = completion.wait();
      }
      if (raised) {
        if (ended) return;
        continue;
      }
      try {
        if (signals && PyErr_CheckSignals() != 0) throw py::error_already_set();
        calls.deliver();
      } catch (const py::error_already_set& error) {
        raised.emplace(error);
        stop.store(SIGINT);
      }
      if (ended) return;
    }
  };

  if (on_main_thread()) {
    // The work on a thread of its own; this one watches.
    std::optional<std::thread> worker;
    try {
      worker.emplace(body);
    } catch (const std::system_error&) {
      // No thread to be had: the work here, unwatched.
      const py::gil_scoped_release release;
      body();
    }
    if (worker) {
      watch(true);
      const py::gil_scoped_release release;
      worker->join();
    }
  } else if (progress.is_none()) {
    const py::gil_scoped_release release;
    body();
  } else {
    // Off the main thread no signal comes: the work stays on the calling
    // thread and a thread of its own calls `progress`.
    std::optional<std::thread> watcher;
    {
      const py::gil_scoped_release release;
      try {
        watcher.emplace([&] {
          const py::gil_scoped_acquire acquire;
          watch(false);
        });
      } catch (const std::system_error&) {
        // No thread to be had: the work goes on without progress calls.
      }
      body();
      if (watcher) watcher->join();
    }
  }
  if (raised) throw std::move(*raised);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace swctt::python
