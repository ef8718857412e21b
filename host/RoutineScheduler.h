#pragma once
#include <memory>
#include <vector>

#include "host/Routine.h"

namespace dulcora {

class Component;

// Owns started routines and resumes them when their wait is over, once per
// frame after the frame callbacks, in the order they started.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  void Start(Component& owner, Routine routine, double now);
  void StopAll(const Component& owner);
  // Resumes every routine whose wait has elapsed at scaled time `now`.
  void Resume(double now, std::uint64_t frame);
  std::size_t size() const { return entries_.size(); }

 private:
  // The owner is held by address: the scene stops an object's routines when
  // it destroys the object, before the component's memory can go.
  struct Entry {
    Component* owner;
    Routine::Handle handle;
    double wakeAt = 0.0;
    std::uint64_t frameAfter = 0;
    bool cancelled = false;
  };
  // Runs the routine until its next wait; false when it finished.
  bool Step(Entry& e, double now, std::uint64_t frame);
  void Arm(Entry& e, double now, std::uint64_t frame);
  std::vector<std::unique_ptr<Entry>> entries_;
  Entry* running_ = nullptr;
  double now_ = 0.0;
  std::uint64_t frame_ = 0;
};

}  // namespace dulcora
