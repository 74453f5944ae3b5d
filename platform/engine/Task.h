#pragma once
// Awaitable tasks: C++20 coroutines that start eagerly (the body runs from the call to its first
// real suspension) and always resume on the main thread.
//
// A Task<T> is a cheap copyable handle to shared state, so any number of awaiters may await the
// same task; awaiting a finished task continues at once. When a task completes on the main thread
// its awaiters resume inline, in the order they started waiting; when it completes on another
// thread (a TaskCompletionSource set by a worker) their resumption is posted to MainThreadQueue.
// An exception propagates to every awaiter; OperationCanceledException makes the task Canceled
// rather than Faulted. A fire-and-forget task (Forget) reports what nobody observed to the one
// sink of TaskScheduler.
#include <atomic>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/TaskScheduler.h"

namespace Engine {

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;

namespace detail {

// What runs when a task completes: a suspended coroutine or a callback.
struct Continuation {
  std::coroutine_handle<> coroutine;
  std::function<void()> callback;
};

// A pending task's state holds the coroutines waiting for it, and they hold the state: the cycle
// ends when the task completes, or when whatever would complete it (the coroutine frame, a
// scheduler wait, the last copy of a completion source) goes away first. The task is then
// abandoned: it stays pending and the coroutines waiting for it are destroyed, since nothing can
// resume them.
class TaskStateBase {
 public:
  enum class AddResult { Added, Completed, Abandoned };

  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;

  TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
  bool IsDone() const { return Status() != TaskStatus::Pending; }
  std::exception_ptr Exception() const { return IsDone() ? error_ : nullptr; }

  // Completed: not added, the caller continues at once. Abandoned: the task will never complete.
  AddResult AddContinuation(Continuation continuation);
  bool TrySetException(std::exception_ptr error);
  bool TrySetCanceled(CancellationToken token);
  // Nothing can complete the task any more: coroutines awaiting it are destroyed (on the main
  // thread) and callbacks dropped. No effect on a completed task.
  void Abandon();
  // Rethrows a fault or cancellation; std::logic_error while pending.
  void ThrowIfNotSucceeded() const;

 protected:
  // Publishes the outcome (lock held on entry, released inside) and runs or posts continuations.
  void Finish(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error);
  bool Settled() const { return Status() != TaskStatus::Pending || abandoned_; }

  mutable std::mutex mutex_;

 private:
  std::atomic<TaskStatus> status_{TaskStatus::Pending};
  bool abandoned_ = false;
  std::exception_ptr error_;
  std::vector<Continuation> continuations_;
};

template <class T>
class TaskState : public TaskStateBase {
 public:
  template <class U>
  bool TrySetResult(U&& value) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (Settled()) return false;
    value_.emplace(std::forward<U>(value));
    Finish(lock, TaskStatus::Succeeded, nullptr);
    return true;
  }
  const T& Value() const {
    ThrowIfNotSucceeded();
    return *value_;
  }

 private:
  std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
 public:
  bool TrySetResult() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (Settled()) return false;
    Finish(lock, TaskStatus::Succeeded, nullptr);
    return true;
  }
  void Value() const { ThrowIfNotSucceeded(); }
};

// Runs a continuation now when on the main thread, else posts it there.
void RunOnMainThread(std::function<void()> fn);

template <class T>
struct TaskAwaiter {
  std::shared_ptr<TaskState<T>> state;

  bool await_ready() const noexcept { return state->IsDone(); }
  bool await_suspend(std::coroutine_handle<> handle) {
    switch (state->AddContinuation(Continuation{handle, {}})) {
      case TaskStateBase::AddResult::Added:
        return true;
      case TaskStateBase::AddResult::Completed:
        return false;
      case TaskStateBase::AddResult::Abandoned:
        break;
    }
    // Never resumable: free the frame. Nothing of this awaiter may be touched afterwards.
    handle.destroy();
    return true;
  }
  std::conditional_t<std::is_void_v<T>, void, T> await_resume() const {
    if constexpr (std::is_void_v<T>) {
      state->Value();
    } else {
      return state->Value();
    }
  }
};

template <class T>
struct Outcome {
  std::shared_ptr<TaskState<T>> state;
  std::exception_ptr error;
  std::optional<T> value;
  void Publish() {
    if (error) {
      state->TrySetException(error);
    } else {
      state->TrySetResult(std::move(*value));
    }
  }
};

template <>
struct Outcome<void> {
  std::shared_ptr<TaskState<void>> state;
  std::exception_ptr error;
  void Publish() {
    if (error) {
      state->TrySetException(error);
    } else {
      state->TrySetResult();
    }
  }
};

// The frame is destroyed before awaiters resume, so no frame of a finished coroutine is on the
// stack while its awaiters run.
template <class Promise>
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
    auto outcome = handle.promise().TakeOutcome();
    handle.destroy();
    outcome.Publish();
  }
  void await_resume() const noexcept {}
};

template <class T>
struct PromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  std::exception_ptr error;

  PromiseBase() = default;
  PromiseBase(const PromiseBase&) = delete;
  PromiseBase& operator=(const PromiseBase&) = delete;
  ~PromiseBase() {
    if (state) state->Abandon();  // destroyed while suspended
  }
  std::suspend_never initial_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct TaskPromise : PromiseBase<T> {
  std::optional<T> value;

  Task<T> get_return_object();
  FinalAwaiter<TaskPromise> final_suspend() const noexcept { return {}; }
  template <class U = T>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  Outcome<T> TakeOutcome() { return {std::move(this->state), this->error, std::move(value)}; }
};

template <>
struct TaskPromise<void> : PromiseBase<void> {
  Task<void> get_return_object();
  FinalAwaiter<TaskPromise> final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  Outcome<void> TakeOutcome() { return {std::move(state), error}; }
};

}  // namespace detail

// The state a task shares with whatever completes it. Something that completes a task itself may
// hold the state inside its own allocation (an aliasing std::shared_ptr then makes the task), so
// the pair costs one allocation; it completes it with TrySetResult / TrySetException /
// TrySetCanceled, or Abandon when it never will.
template <class T>
using TaskState = detail::TaskState<T>;

template <class T>
class Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using ResultType = T;

  // An already completed task (with a value-initialised result).
  Task()
    requires(std::is_void_v<T> || std::is_default_constructible_v<T>)
      : state_(std::make_shared<detail::TaskState<T>>()) {
    if constexpr (std::is_void_v<T>) {
      state_->TrySetResult();
    } else {
      state_->TrySetResult(T{});
    }
  }
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  TaskStatus Status() const { return state_->Status(); }
  // Done in any way: succeeded, faulted or cancelled.
  bool IsCompleted() const { return state_->IsDone(); }
  bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
  // The result; rethrows the stored exception (OperationCanceledException when cancelled);
  // std::logic_error while pending.
  decltype(auto) GetResult() const { return state_->Value(); }
  // The stored exception of a faulted or cancelled task, else null.
  std::exception_ptr GetException() const { return state_->Exception(); }

  // fn (taking this task, or nothing) runs on the main thread once the task is done; at once when
  // it already is and this is the main thread. Its exception goes to the unobserved sink.
  template <class F>
  void ContinueWith(F&& fn) const {
    std::function<void(const Task&)> callback;
    if constexpr (std::is_invocable_v<F&, const Task&>) {
      callback = std::forward<F>(fn);
    } else {
      callback = [fn = std::forward<F>(fn)](const Task&) mutable { fn(); };
    }
    auto result = state_->AddContinuation(detail::Continuation{{}, [callback, self = *this] { callback(self); }});
    if (result == detail::TaskStateBase::AddResult::Completed) {
      detail::RunOnMainThread([callback, self = *this] { callback(self); });
    }
  }

  // Fire and forget: a fault (or cancellation) nobody observes goes to the unobserved sink.
  void Forget() const {
    ContinueWith([](const Task& done) {
      if (auto error = done.GetException()) TaskScheduler::PublishUnobservedException(error);
    });
  }

  detail::TaskAwaiter<T> operator co_await() const { return {state_}; }

  bool operator==(const Task& other) const { return state_ == other.state_; }

  template <class U = T>
  static Task FromResult(U&& value)
    requires(!std::is_void_v<T>)
  {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetResult(std::forward<U>(value));
    return Task(std::move(state));
  }
  static Task CompletedTask()
    requires std::is_void_v<T>
  {
    return Task();
  }
  static Task FromException(std::exception_ptr error) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetException(error);
    return Task(std::move(state));
  }
  static Task FromCanceled(CancellationToken token = {}) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetCanceled(std::move(token));
    return Task(std::move(state));
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
  return Task<T>(this->state);
}
inline Task<void> detail::TaskPromise<void>::get_return_object() { return Task<void>(state); }

namespace detail {
// Shared by the copies of a completion source; the last one gone abandons a task it left pending.
template <class T>
struct Producer {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  Producer() = default;
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;
  ~Producer() { state->Abandon(); }
};
}  // namespace detail

// The producer side of a task; any thread. Copies share one task. When the last copy is destroyed
// without completing it, the task is abandoned (see TaskStateBase).
template <class T>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : producer_(std::make_shared<detail::Producer<T>>()) {}

  Engine::Task<T> Task() const { return Engine::Task<T>(producer_->state); }

  // Each returns false when the task was already completed.
  template <class U = T>
  bool TrySetResult(U&& value)
    requires(!std::is_void_v<T>)
  {
    return producer_->state->TrySetResult(std::forward<U>(value));
  }
  bool TrySetResult()
    requires std::is_void_v<T>
  {
    return producer_->state->TrySetResult();
  }
  bool TrySetException(std::exception_ptr error) { return producer_->state->TrySetException(error); }
  bool TrySetCanceled(CancellationToken token = {}) { return producer_->state->TrySetCanceled(std::move(token)); }

 private:
  std::shared_ptr<detail::Producer<T>> producer_;
};

// Waits resumed at TaskScheduler::RunFramePoint. A cancelled wait throws
// OperationCanceledException (carrying the token) to its awaiter as soon as the token is
// cancelled, on the main thread. A token already cancelled gives an already cancelled task.

// `milliseconds` of the chosen clock; 0 completes at once; negative is std::invalid_argument.
Task<void> Delay(int milliseconds, DelayType delayType = DelayType::DeltaTime, CancellationToken cancellationToken = {});
// Resumes at the frames-th frame point that counts; 0 completes at once; negative is
// std::invalid_argument.
Task<void> DelayFrame(int frames, CancellationToken cancellationToken = {});
// Resumes at the next frame point that counts.
Task<void> Yield(CancellationToken cancellationToken = {});

// Completes when every task did (with their results in order); faulted with the first fault (in
// list order) when any faulted, else cancelled when any was cancelled.
template <class T>
Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> WhenAll(std::vector<Task<T>> tasks) {
  std::exception_ptr fault, cancel;
  std::conditional_t<std::is_void_v<T>, std::monostate, std::vector<T>> results;
  if constexpr (!std::is_void_v<T>) results.reserve(tasks.size());
  for (auto& task : tasks) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        results.push_back(co_await task);
      }
    } catch (const OperationCanceledException&) {
      if (!cancel) cancel = std::current_exception();
    } catch (...) {
      if (!fault) fault = std::current_exception();
    }
  }
  if (fault) std::rethrow_exception(fault);
  if (cancel) std::rethrow_exception(cancel);
  if constexpr (!std::is_void_v<T>) co_return results;
}
// So that a braced list of void tasks picks the template.
Task<void> WhenAll(std::vector<Task<void>> tasks);

// Completes with the index of the first task done (and, for a value task, its result); a faulted
// or cancelled winner passes its exception on. An empty list is std::invalid_argument.
template <class T>
Task<std::conditional_t<std::is_void_v<T>, size_t, std::pair<size_t, T>>> WhenAny(std::vector<Task<T>> tasks) {
  using Win = std::conditional_t<std::is_void_v<T>, size_t, std::pair<size_t, T>>;
  if (tasks.empty()) throw std::invalid_argument("WhenAny needs at least one task");
  TaskCompletionSource<Win> winner;
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].ContinueWith([winner, i](const Task<T>& done) mutable {
      if (auto error = done.GetException()) {
        winner.TrySetException(error);
      } else if constexpr (std::is_void_v<T>) {
        winner.TrySetResult(i);
      } else {
        winner.TrySetResult(Win(i, done.GetResult()));
      }
    });
  }
  return winner.Task();
}
Task<size_t> WhenAny(std::vector<Task<void>> tasks);

// The task's outcome, or a cancellation as soon as the token is cancelled (the task itself runs
// on; only this wait for it ends).
template <class T>
Task<T> AttachExternalCancellation(Task<T> task, CancellationToken token) {
  if (!token.CanBeCanceled() || task.IsCompleted()) return task;
  if (token.IsCancellationRequested()) return Task<T>::FromCanceled(token);
  TaskCompletionSource<T> result;
  auto registration = std::make_shared<CancellationRegistration>();
  task.ContinueWith([result, registration](const Task<T>& done) mutable {
    registration->Dispose();
    if (auto error = done.GetException()) {
      result.TrySetException(error);
    } else if constexpr (std::is_void_v<T>) {
      result.TrySetResult();
    } else {
      result.TrySetResult(done.GetResult());
    }
  });
  *registration = token.Register([result, token]() mutable { result.TrySetCanceled(token); });
  return result.Task();
}

}  // namespace Engine
