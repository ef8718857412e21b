#include "host/MainThreadQueue.h"

#include <utility>

namespace dulcora {

void MainThreadQueue::Post(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  queued_.push_back(std::move(work));
}

std::size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    const std::lock_guard lock(mutex_);
    batch.swap(queued_);
  }
  // The lock is not held while tasks run: they may Post (or even Drain).
  std::size_t ran = 0;
  try {
    for (; ran < batch.size(); ++ran) {
      if (batch[ran]) batch[ran]();
    }
  } catch (...) {
    // Put the untouched tasks back in front of anything posted meanwhile so
    // the order of the queue survives the throw.
    const std::lock_guard lock(mutex_);
    std::vector<std::function<void()>> rest;
    rest.reserve(batch.size() - ran - 1 + queued_.size());
    for (std::size_t i = ran + 1; i < batch.size(); ++i) rest.push_back(std::move(batch[i]));
    for (auto& work : queued_) rest.push_back(std::move(work));
    queued_.swap(rest);
    throw;
  }
  return ran;
}

std::size_t MainThreadQueue::Size() const {
  const std::lock_guard lock(mutex_);
  return queued_.size();
}

}  // namespace dulcora
