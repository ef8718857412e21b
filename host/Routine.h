#pragma once
#include "host/Coroutine.h"
#include <exception>
#include <functional>
#include <utility>

namespace dulcora {

// What a suspended routine waits for. The scheduler clears it before each
// resume, so an awaiter sets only what its kind uses.
struct RoutineWait {
  enum class Kind { None, Seconds, NextFrame, Until };
  Kind kind = Kind::None;
  double seconds = 0.0;
  std::function<bool()> until;
};

// A timed sequence written as a C++20 coroutine:
//   Routine Blink() { co_await Wait(1.0); label.Hide(); }
// The host owns a started routine and resumes it on the main thread.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Waits this many seconds of scaled game time.
struct Wait {
  // Spelled out (not left to aggregate initialisation) so that Wait(s) also
  // builds with clang 14, which the fuzz build uses.
  constexpr explicit Wait(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    RoutineWait& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Seconds;
    w.seconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    RoutineWait& w = h.promise().wait;
    w.kind = RoutineWait::Kind::NextFrame;
    w.seconds = 0.0;
  }
  void await_resume() const noexcept {}
};

// Waits until the condition holds, checked once per frame. Declare it as a
// local and await the local:
//   WaitUntil answered([&] { return done; });
//   co_await answered;
// (g++ 12 destroys a temporary with a destructor in a co_await expression
// twice; the members are lvalue-only so that the temporary form does not
// compile.)
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() & { return condition(); }
  void await_suspend(Routine::Handle h) & {
    h.promise().wait = {RoutineWait::Kind::Until, 0.0, condition};
  }
  void await_resume() & noexcept {}
};

}  // namespace dulcora
