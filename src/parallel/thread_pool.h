#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace swctt {

/// A fixed set of worker threads that run submitted tasks in the order given.
/// A pool of N > 1 threads has N workers; a pool of 1 has none and runs every
/// task on the thread that waits for it. A thread that waits in
/// parallel_for runs queued tasks itself meanwhile, so a task may call
/// parallel_for without deadlock. Tasks must not share mutable state; each
/// owns what it writes.
class ThreadPool {
 public:
  /// `threads` >= 1.
  explicit ThreadPool(unsigned threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Why fewer threads than asked for run, in a sentence; none when all
  /// were started.
  std::optional<std::string> shortfall_note() const;

  /// Threads that work on the pool's tasks.
  unsigned threads() const { return workers_.empty() ? 1 : static_cast<unsigned>(workers_.size()); }

  /// Queues `task`; its result (or exception) comes through the future.
  /// Wait for it with wait(), which runs it on the waiting thread in a pool
  /// of one thread.
  template <class F>
  auto submit(F task) -> std::future<decltype(task())> {
    using Result = decltype(task());
    auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = packaged->get_future();
    enqueue([packaged] { (*packaged)(); });
    return result;
  }

  /// Returns when `future` is ready; in a pool of one thread, runs queued
  /// tasks on this thread until it is.
  template <class T>
  void wait(const std::future<T>& future) {
    while (workers_.empty() && !ready(future) && run_one()) {
    }
    future.wait();
  }

  /// Calls body(i) for every i in [0, count), spread over the pool's threads,
  /// and returns when all are done. An exception from a body is rethrown
  /// after every body has ended: that of the lowest i, so that the outcome
  /// does not depend on the number of threads.
  void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body);

 private:
  /// How long a waiting thread with nothing to run sleeps before it looks
  /// for queued work again.
  static constexpr std::chrono::milliseconds kPoll{1};

  template <class T>
  static bool ready(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  /// Runs queued tasks on this thread until `future` is ready.
  template <class T>
  void help_until_ready(const std::future<T>& future) {
    while (!ready(future)) {
      if (!run_one()) future.wait_for(kPoll);
    }
  }

  void enqueue(std::function<void()> task);
  /// Runs one queued task on this thread; false when none was queued.
  bool run_one();
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  unsigned requested_ = 1;
  std::optional<std::string> shortfall_;  ///< why a thread could not be started
};

/// body(i) for every i in [0, count): on `pool` (ThreadPool::parallel_for)
/// when given, else in order on this thread.
void for_each_index(ThreadPool* pool, std::size_t count,
                    const std::function<void(std::size_t)>& body);

}  // namespace swctt
