// The pool: every index once, results in their own slots, the exception of
// the lowest index, a pool of one on the calling thread, and nested waits
// that do not deadlock.
#include "parallel/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace swctt {
namespace {

TEST(ThreadPool, ParallelForRunsEveryIndexOnce) {
  for (const unsigned threads : {1u, 2u, 7u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    std::vector<int> hits(1000, 0);
    pool.parallel_for(hits.size(), [&](std::size_t i) { hits[i] += static_cast<int>(i); });
    for (std::size_t i = 0; i < hits.size(); ++i) ASSERT_EQ(hits[i], static_cast<int>(i));
    pool.parallel_for(0, [](std::size_t) { FAIL() << "no index to run"; });
  }
}

TEST(ThreadPool, AFailureIsThatOfTheLowestIndexAfterEveryBodyHasRun) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    std::atomic<int> ran{0};
    try {
      pool.parallel_for(64, [&](std::size_t i) {
        ++ran;
        if (i % 10 == 3) throw std::runtime_error("index " + std::to_string(i));
      });
      FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "index 3");
    }
    EXPECT_EQ(ran.load(), 64);
  }
}

TEST(ThreadPool, OneThreadRunsEverythingOnTheCallingThread) {
  ThreadPool pool(1);
  EXPECT_EQ(pool.threads(), 1u);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> seen(8);
  pool.parallel_for(seen.size(), [&](std::size_t i) { seen[i] = std::this_thread::get_id(); });
  for (const std::thread::id& id : seen) EXPECT_EQ(id, caller);
  std::future<std::thread::id> later = pool.submit([] { return std::this_thread::get_id(); });
  pool.wait(later);
  EXPECT_EQ(later.get(), caller);
}

TEST(ThreadPool, ManyThreadsWorkSideBySide) {
  ThreadPool pool(4);
  EXPECT_EQ(pool.threads(), 4u);
  // Four bodies that each wait until all four have started: only threads
  // running at the same time get past the barrier.
  std::atomic<int> started{0};
  pool.parallel_for(4, [&](std::size_t) {
    ++started;
    while (started.load() < 4) std::this_thread::yield();
  });
  EXPECT_EQ(started.load(), 4);
}

TEST(ThreadPool, ATaskThatWaitsForOthersDoesNotDeadlock) {
  for (const unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    std::vector<long> sums(6, 0);
    // Every worker ends up inside an outer body, waiting on inner bodies
    // that only the waiting threads themselves can run.
    pool.parallel_for(sums.size(), [&](std::size_t i) {
      std::vector<long> parts(50, 0);
      pool.parallel_for(parts.size(), [&](std::size_t j) { parts[j] = static_cast<long>(i * j); });
      for (const long p : parts) sums[i] += p;
    });
    for (std::size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(sums[i], static_cast<long>(i) * 1225);
  }
}

TEST(ThreadPool, SubmittedResultsAndExceptionsComeThroughTheirFutures) {
  ThreadPool pool(3);
  std::vector<std::future<int>> squares;
  for (int i = 0; i < 20; ++i) squares.push_back(pool.submit([i] { return i * i; }));
  std::future<int> failing = pool.submit([]() -> int { throw std::logic_error("no"); });
  for (int i = 0; i < 20; ++i) {
    pool.wait(squares[static_cast<std::size_t>(i)]);
    EXPECT_EQ(squares[static_cast<std::size_t>(i)].get(), i * i);
  }
  pool.wait(failing);
  EXPECT_THROW(failing.get(), std::logic_error);
}

}  // namespace
}  // namespace swctt
