#include "parallel/thread_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>

namespace swctt {

ThreadPool::ThreadPool(unsigned threads) : requested_(threads) {
  if (threads < 2) return;
  // The workers take no stop signal (they inherit the mask): it goes to the
  // calling thread, where it interrupts an open, a read or a write that
  // waits on a pipe.
  sigset_t stops;
  sigset_t old;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, &old);
  try {
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error& error) {
    // No room for another thread's stack (an address-space limit): the
    // run goes on with those started, down to the calling thread alone.
    shortfall_ = error.code().message();
  } catch (const std::bad_alloc&) {
    shortfall_ = "out of memory";
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

std::optional<std::string> ThreadPool::shortfall_note() const {
  if (!shortfall_) return std::nullopt;
  return "only " + std::to_string(workers_.size()) + " of " + std::to_string(requested_) +
         " threads could be started (" + *shortfall_ + "); the run goes on with " +
         std::to_string(threads()) + ", with the same results";
}

ThreadPool::~ThreadPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ThreadPool::enqueue(std::function<void()> task) {
  if (workers_.empty()) {
    // One thread: the task runs when its result is waited for.
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
}

bool ThreadPool::run_one() {
  std::function<void()> task;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

void ThreadPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void ThreadPool::parallel_for(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  std::atomic<std::size_t> next{0};
  auto drain = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        body(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  // One helper per worker at most; each takes indices until none are left.
  // The caller takes them too, and then runs whatever is queued until its
  // helpers are done: a helper still queued behind other work then costs
  // nothing, and a parallel_for inside a task cannot wait on itself.
  const std::size_t helpers = std::min<std::size_t>(workers_.size(), count - 1);
  std::vector<std::future<void>> done;
  done.reserve(helpers);
  for (std::size_t h = 0; h < helpers; ++h) done.push_back(submit(drain));
  drain();
  for (const std::future<void>& d : done) help_until_ready(d);
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

void for_each_index(ThreadPool* pool, std::size_t count,
                    const std::function<void(std::size_t)>& body) {
  if (pool != nullptr) {
    pool->parallel_for(count, body);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) body(i);
}

}  // namespace swctt
