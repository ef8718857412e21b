/*
 * Runs coroutines in steps: Start takes over the handle and runs it to its first wait, Arm records
 * when that wait ends, and Resume steps the routines that are due. While a routine is running,
 * stopped entries are only flagged and are destroyed later, because a coroutine must not be
 * destroyed while it executes.
 */
#include "host/RoutineScheduler.h"

#include <algorithm>

#include "host/Component.h"

namespace dulcora {

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

void RoutineScheduler::Arm(Entry& e, double now, std::uint64_t frame) {
  auto& wait = e.handle.promise().wait;
  e.frameAfter = frame;
  switch (wait.kind) {
    case RoutineWait::Kind::Seconds:
      // A wait of 0.5 seconds reached at time 2.0 wakes at 2.5.
      e.wakeAt = now + wait.seconds;
      break;
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::Until:
    case RoutineWait::Kind::None:
      e.wakeAt = now;
      break;
  }
}

bool RoutineScheduler::Step(Entry& e, double now, std::uint64_t frame) {
  // A routine may start another, so the outer one is put back after the nested step.
  Entry* outer = running_;
  running_ = &e;
  RoutineWait& wait = e.handle.promise().wait;
  wait.kind = RoutineWait::Kind::None;
  wait.seconds = 0.0;
  if (wait.until) wait.until = nullptr;
  e.handle.resume();
  running_ = outer;
  // The final suspend keeps a finished coroutine's frame alive, so done() can still be asked here.
  if (e.handle.done() || e.cancelled) return false;
  Arm(e, now, frame);
  return true;
}

void RoutineScheduler::Start(Component& owner, Routine routine, double now) {
  auto handle = routine.Release();
  if (!handle) return;
  auto entry = std::make_unique<Entry>();
  entry->owner = &owner;
  entry->handle = handle;
  // Entries sit on the heap, so this reference stays valid when a nested Start makes entries_
  // grow.
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  // A routine runs at once up to its first wait, like a plain call would.
  if (!Step(e, now, frame_)) {
    e.cancelled = true;
  }
  if (running_ == nullptr) {
    // Not inside Resume: drop a routine that already finished.
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& x) {
      if (x->cancelled && x.get()) {
        x->handle.destroy();
        return true;
      }
      return false;
    });
  }
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e->owner == &owner) e->cancelled = true;
  if (running_ == nullptr) {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& x) {
      if (x->cancelled) {
        x->handle.destroy();
        return true;
      }
      return false;
    });
  }
}

void RoutineScheduler::Resume(double now, std::uint64_t frame) {
  now_ = now;
  frame_ = frame;
  // Routines started while resuming wait for the next frame.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.cancelled) continue;
    const Component* owner = e.owner;
    if (owner->destroyed()) {
      e.cancelled = true;
      continue;
    }
    // The wake time is not moved meanwhile, so a wait that ran out is due as soon as the owner is
    // live again.
    if (!owner->live()) continue;
    const auto& wait = e.handle.promise().wait;
    bool due = false;
    switch (wait.kind) {
      case RoutineWait::Kind::Seconds:
        // The slack absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which still
        // ends a wait until 1.0.
        due = now + 1e-9 >= e.wakeAt;
        break;
      case RoutineWait::Kind::NextFrame:
      case RoutineWait::Kind::None:
        // A wait armed in frame 7 is due from frame 8.
        due = frame > e.frameAfter;
        break;
      case RoutineWait::Kind::Until:
        due = frame > e.frameAfter && wait.until && wait.until();
        break;
    }
    if (!due) continue;
    if (!Step(e, now, frame)) e.cancelled = true;
  }
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& x) {
    if (x->cancelled) {
      x->handle.destroy();
      return true;
    }
    return false;
  });
}

}  // namespace dulcora
