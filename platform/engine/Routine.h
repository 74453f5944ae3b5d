#pragma once
// Stepped routines: C++20 coroutines that a component runs frame by frame.
//
//   Engine::Routine Blink() {
//     co_yield Engine::WaitForSeconds(0.5f);   // scaled seconds (frozen at time scale 0)
//     co_yield nullptr;                        // the next frame
//     co_yield Fade();                         // another routine, run to its end
//   }
//   component->StartCoroutine(Blink());
//
// What a routine may yield:
//   nullptr, NextFrame{}           resume in the next frame's routine step
//   WaitForSeconds(s)              once s scaled seconds have passed
//   WaitForSecondsRealtime(s)      once s unscaled seconds have passed
//   WaitForFrames(n)               n frames later (n <= 1: the next frame)
//   WaitForEndOfFrame{}            at the end of this frame (after LateUpdate)
//   WaitUntil(pred) / WaitWhile(pred)   checked each frame's routine step from the next frame on
//   a Routine                      runs it at once as part of this one; resumes when it ends (an
//                                  exception it throws is rethrown at the co_yield)
//   a Coroutine                    waits until that started routine ends or is stopped
//   YieldValue(value)              resume in the next frame's routine step, handing `value` (a
//                                  shared object) to whoever watches the routine: its
//                                  Coroutine's Current() is the value of the last yield (empty
//                                  after a yield of a wait), kept once the routine has ended
// Except the end-of-frame wait, a routine never resumes within the frame in which it yielded. A
// routine must not co_await; an exception that leaves it is logged and ends it.
//
// A routine's frame holds its arguments: a member function's routine holds `this`, so it must not
// outlive its component (it does not: routines stop when their component is destroyed). A
// lambda routine's captures live in the lambda object, which is gone after the call; pass what the
// routine needs as parameters instead.
//
// GCC 12 destroys a lambda (or a braced aggregate) written inside a co_yield twice, so what it
// captured by value is released once too often (a shared_ptr frees its object early). Build such
// a wait before the yield, or in a plain function:
//   auto done = [request] { return request->isDone(); };
//   co_yield Engine::WaitUntil(done);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

namespace Engine {

class Component;
class Routine;

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
};
struct WaitForFrames {
  explicit WaitForFrames(int n) : frames(n) {}
  int frames;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

// A value a routine yields: a shared object with its static type, so a watcher (the Lua bridge)
// can tell what it is. Empty by default.
class RoutineValue {
 public:
  RoutineValue() = default;
  template <class T>
  RoutineValue(std::shared_ptr<T> value)  // NOLINT: a shared object converts implicitly
      : object_(std::const_pointer_cast<void>(std::shared_ptr<const void>(std::move(value)))),
        type_(object_ ? std::type_index(typeid(std::remove_cv_t<T>)) : std::type_index(typeid(void))) {}

  explicit operator bool() const { return object_ != nullptr; }
  // The static type the value was yielded as (void when empty).
  std::type_index Type() const { return type_; }
  const std::shared_ptr<void>& Object() const { return object_; }
  // The value when it was yielded as T, else null.
  template <class T>
  std::shared_ptr<T> As() const {
    return type_ == std::type_index(typeid(std::remove_cv_t<T>)) ? std::static_pointer_cast<T>(object_) : nullptr;
  }

 private:
  std::shared_ptr<void> object_;
  std::type_index type_ = typeid(void);
};

struct YieldValue {
  explicit YieldValue(RoutineValue v) : value(std::move(v)) {}
  RoutineValue value;
};

namespace detail {
struct RoutineState;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { NextFrame, EndOfFrame, Seconds, Realtime, Frames, Until, While, Nested, Started };
  Kind kind = Kind::NextFrame;
  double amount = 0.0;  // seconds or frames
  std::function<bool()> predicate;
  std::coroutine_handle<> nested;            // Kind::Nested: the routine to run (owned once yielded)
  std::shared_ptr<RoutineState> awaited;     // Kind::Started
  RoutineValue value;                        // what the yield hands to the routine's watchers
};
}  // namespace detail

// A handle to a started routine: empty when starting failed. Copyable; outliving the routine is
// fine.
class Coroutine {
 public:
  Coroutine() = default;
  // Still running (not finished, not stopped).
  bool IsRunning() const;
  // The value of the routine's last yield: empty before any YieldValue and after a yield of a
  // wait; the last one stays once the routine has ended.
  const RoutineValue& Current() const;
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class RoutineRunner;
  friend class Routine;
  explicit Coroutine(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::RoutineState> state_;
};

// The return type of a routine function. Owns the coroutine until a component starts it (or it is
// yielded from another routine). A Routine that is never started is destroyed unrun.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // Resumes after a yield; rethrows what a nested routine threw.
  struct YieldAwaiter {
    promise_type* promise;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const {
      if (promise->childError) std::rethrow_exception(std::exchange(promise->childError, nullptr));
    }
  };

  struct promise_type {
    detail::RoutineWait wait;
    std::exception_ptr error;       // what escaped this routine
    std::exception_ptr childError;  // what escaped a nested routine, rethrown at its co_yield

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    YieldAwaiter yield_value(std::nullptr_t) { return Set(detail::RoutineWait::Kind::NextFrame); }
    YieldAwaiter yield_value(NextFrame) { return Set(detail::RoutineWait::Kind::NextFrame); }
    YieldAwaiter yield_value(WaitForEndOfFrame) { return Set(detail::RoutineWait::Kind::EndOfFrame); }
    YieldAwaiter yield_value(WaitForSeconds w) { return Set(detail::RoutineWait::Kind::Seconds, w.seconds); }
    YieldAwaiter yield_value(WaitForSecondsRealtime w) { return Set(detail::RoutineWait::Kind::Realtime, w.seconds); }
    YieldAwaiter yield_value(WaitForFrames w) { return Set(detail::RoutineWait::Kind::Frames, w.frames); }
    YieldAwaiter yield_value(WaitUntil w) {
      wait = {detail::RoutineWait::Kind::Until, 0.0, std::move(w.predicate), {}, {}, {}};
      return {this};
    }
    YieldAwaiter yield_value(WaitWhile w) {
      wait = {detail::RoutineWait::Kind::While, 0.0, std::move(w.predicate), {}, {}, {}};
      return {this};
    }
    YieldAwaiter yield_value(Routine&& nested) {
      wait = {detail::RoutineWait::Kind::Nested, 0.0, {}, nested.Release(), {}, {}};
      return {this};
    }
    YieldAwaiter yield_value(YieldValue v) {
      wait = {detail::RoutineWait::Kind::NextFrame, 0.0, {}, {}, {}, std::move(v.value)};
      return {this};
    }
    YieldAwaiter yield_value(const Coroutine& started) {
      wait = {detail::RoutineWait::Kind::Started, 0.0, {}, {}, started.state_, {}};
      return {this};
    }
    // Routines are stepped by the frame, not by awaitables.
    template <class T>
    void await_transform(T&&) = delete;

   private:
    YieldAwaiter Set(detail::RoutineWait::Kind kind, double amount = 0.0) {
      wait = {kind, amount, {}, {}, {}, {}};
      return {this};
    }
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Hands the coroutine over (to the runner or to a yielding parent).
  std::coroutine_handle<> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace Engine
