#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace dulcora {

// Work handed to the main thread from anywhere (HTTP workers, SDK callbacks).
// The frame loop calls Drain() at each frame start, so everything posted runs
// on the main thread, in the order it was posted.
class MainThreadQueue {
 public:
  // Thread-safe.
  void Post(std::function<void()> work);

  // Runs, on the calling thread, everything posted before the call, in order;
  // returns how many ran. Work posted while draining waits for the next Drain,
  // so a task that re-posts itself cannot stall the frame. If a task throws,
  // the tasks after it stay queued for the next Drain and the exception
  // propagates.
  std::size_t Drain();

  // How many tasks are waiting. Thread-safe.
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queued_;
};

}  // namespace dulcora
