/*
 * Checks in which order and on which thread posted work runs, by comparing what the tasks record
 * with what Size and Drain return. Tasks posted from other threads must run on the thread that
 * calls Drain, and one Drain must take only the work queued before it began. When a task throws,
 * the exception must leave Drain while the tasks behind it wait for the next call.
 */
#include "host/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dulcora {
namespace {

TEST(MainThreadQueueTest, RunsWorkFromManyThreadsOnTheDrainingThreadInPostOrder) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  MainThreadQueue queue;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread::id> ranOn;
  {
    // The jthreads join when this scope closes, so all 8 * 500 = 4000 posts are done before Size
    // is read.
    std::vector<std::jthread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&queue, &seen, &ranOn, t] {
        for (int i = 0; i < kPerThread; ++i) {
          // The tasks write to seen and ranOn without a lock, which works only if a single thread
          // runs them all.
          queue.Post([&seen, &ranOn, t, i] {
            seen[t].push_back(i);
            ranOn.push_back(std::this_thread::get_id());
          });
        }
      });
    }
  }
  EXPECT_EQ(queue.Size(), std::size_t{kThreads * kPerThread});
  EXPECT_EQ(queue.Drain(), std::size_t{kThreads * kPerThread});
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t{kPerThread});
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  for (const auto id : ranOn) ASSERT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  MainThreadQueue queue;
  std::string trace;
  queue.Post([&] {
    trace += "a";
    queue.Post([&] { trace += "c"; });
  });
  queue.Post([&] { trace += "b"; });

  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(trace, "ab");
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(trace, "abc");
}

TEST(MainThreadQueueTest, SelfRepostingWorkRunsOncePerDrain) {
  MainThreadQueue queue;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    queue.Post(again);
  };
  queue.Post(again);
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(runs, frame);
  }
}

TEST(MainThreadQueueTest, AThrowingTaskKeepsTheRestQueuedInOrder) {
  MainThreadQueue queue;
  std::string trace;
  queue.Post([&] { trace += "a"; });
  queue.Post([&] {
    // Queued before the throw but behind b and c, so the next drain runs three tasks and the trace
    // ends as abcd.
    queue.Post([&] { trace += "d"; });
    throw std::runtime_error("boom");
  });
  queue.Post([&] { trace += "b"; });
  queue.Post([&] { trace += "c"; });

  EXPECT_THROW(queue.Drain(), std::runtime_error);
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(trace, "abcd");
}

}  // namespace
}  // namespace dulcora
