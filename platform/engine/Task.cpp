/*
 * Settles task states and hands their waiting continuations to the main thread, then builds delays
 * on top of that. A state settles once, by completion or abandonment, under its mutex; the
 * continuations are taken out under the lock and run or destroyed after it is released. Delay and
 * DelayFrame pair a fresh state with a scheduler wait, which completes the state when due,
 * abandons it when dropped, or gives way to the token's cancellation.
 */
#include "platform/engine/Task.h"

#include "platform/engine/MainThreadQueue.h"

namespace Engine {

namespace detail {

namespace {

// A Task coroutine stores its own exceptions in its promise, so only a callback needs the catch,
// which also lets the remaining continuations run.
void RunContinuation(Continuation& c) {
  if (c.coroutine) {
    c.coroutine.resume();
    return;
  }
  try {
    c.callback();
  } catch (...) {
    TaskScheduler::PublishUnobservedException(std::current_exception());
  }
}

// Destroying a frame runs its promise's destructor, which abandons that coroutine's own task, so
// the destruction spreads to whoever awaits it.
void DestroyCoroutines(std::vector<Continuation>& continuations) {
  for (auto& c : continuations) {
    if (c.coroutine) c.coroutine.destroy();
  }
}

// Continuations on their way to the main thread: of a task completed on another thread, or of one
// abandoned there. Dropped unrun (MainThreadQueue::Clear, or abandoned), they free their
// coroutines instead of leaking them.
struct PostedContinuations {
  std::vector<Continuation> items;
  bool ran = false;
  ~PostedContinuations() {
    if (!ran) DestroyCoroutines(items);
  }
  void Run() {
    // Set before the loop: a resumed coroutine may free its own frame, and the destructor must not
    // destroy it again.
    ran = true;
    for (auto& c : items) RunContinuation(c);
  }
};

}  // namespace

TaskStateBase::AddResult TaskStateBase::AddContinuation(Continuation continuation) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked under the lock, so a task that completes after await_ready returned false is reported
  // here and the wakeup is not lost.
  if (Status() != TaskStatus::Pending) return AddResult::Completed;
  if (abandoned_) return AddResult::Abandoned;
  continuations_.push_back(std::move(continuation));
  return AddResult::Added;
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
  if (!error) error = std::make_exception_ptr(std::invalid_argument("task failed with a null exception"));
  auto status = TaskStatus::Faulted;
  try {
    // Rethrowing is how the stored type is inspected; rethrow_exception needs a non-null pointer,
    // hence the substitute above.
    std::rethrow_exception(error);
  } catch (const OperationCanceledException&) {
    status = TaskStatus::Canceled;
  } catch (...) {
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (Settled()) return false;
  Finish(lock, status, error);
  return true;
}

bool TaskStateBase::TrySetCanceled(CancellationToken token) {
  auto error = std::make_exception_ptr(OperationCanceledException(std::move(token)));
  std::unique_lock<std::mutex> lock(mutex_);
  if (Settled()) return false;
  Finish(lock, TaskStatus::Canceled, error);
  return true;
}

void TaskStateBase::Finish(std::unique_lock<std::mutex>& lock, TaskStatus status, std::exception_ptr error) {
  error_ = std::move(error);
  // Stored after error_ with release order, so a reader that sees a final status without the lock
  // also sees the error.
  status_.store(status, std::memory_order_release);
  auto continuations = std::move(continuations_);
  continuations_.clear();
  // Continuations may call back into this state, and the mutex is not recursive. No member is
  // touched after this, so they may also drop the last reference.
  lock.unlock();
  if (continuations.empty()) return;
  if (MainThreadQueue::IsMainThread()) {
    for (auto& c : continuations) RunContinuation(c);
    return;
  }
  // Shared because std::function must be copyable, while the cleanup in the destructor has to
  // happen once.
  auto posted = std::make_shared<PostedContinuations>();
  posted->items = std::move(continuations);
  MainThreadQueue::Post([posted] { posted->Run(); });
}

void TaskStateBase::Abandon() {
  std::vector<Continuation> continuations;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Settled()) return;
    abandoned_ = true;
    continuations.swap(continuations_);
  }
  if (MainThreadQueue::IsMainThread()) {
    DestroyCoroutines(continuations);
    return;
  }
  auto orphans = std::make_shared<PostedContinuations>();
  orphans->items = std::move(continuations);
  MainThreadQueue::Post([orphans] {});  // destroyed on the main thread, never run
}

void TaskStateBase::ThrowIfNotSucceeded() const {
  switch (Status()) {
    case TaskStatus::Pending:
      throw std::logic_error("the task has not completed");
    case TaskStatus::Faulted:
    case TaskStatus::Canceled:
      std::rethrow_exception(error_);
    case TaskStatus::Succeeded:
      break;
  }
}

void RunOnMainThread(std::function<void()> fn) {
  if (!MainThreadQueue::IsMainThread()) {
    MainThreadQueue::Post(std::move(fn));
    return;
  }
  // Wrapped so that an exception from fn reaches the unobserved sink, not the caller.
  Continuation c{{}, std::move(fn)};
  RunContinuation(c);
}

}  // namespace detail

namespace {

using AddWait = std::function<TaskScheduler::WaitId(std::function<void()> onDue, std::function<void()> onDrop)>;

// A task completed by a scheduler wait, cancelled early through the token.
Task<void> StartWait(const CancellationToken& token, const AddWait& add) {
  if (token.IsCancellationRequested()) return Task<void>::FromCanceled(token);
  auto state = std::make_shared<detail::TaskState<void>>();
  // Created empty because onDue must capture it before the wait id, which the token callback
  // needs, exists.
  auto registration = std::make_shared<CancellationRegistration>();
  auto id = add([state, registration] {
    registration->Dispose();
    state->TrySetResult();
  },
                [state] { state->Abandon(); });
  if (token.CanBeCanceled()) {
    *registration = token.Register([id, state, token] {
      // CancelWait succeeds only while the wait is pending, so a wait already taken out to run
      // keeps its result.
      if (TaskScheduler::CancelWait(id)) state->TrySetCanceled(token);
    });
  }
  return Task<void>(std::move(state));
}

Task<void> Immediate(const CancellationToken& token) {
  return token.IsCancellationRequested() ? Task<void>::FromCanceled(token) : Task<void>::CompletedTask();
}

}  // namespace

Task<void> Delay(int milliseconds, DelayType delayType, CancellationToken cancellationToken) {
  if (milliseconds < 0) throw std::invalid_argument("Delay: negative milliseconds");
  if (milliseconds == 0) return Immediate(cancellationToken);
  return StartWait(cancellationToken, [&](std::function<void()> onDue, std::function<void()> onDrop) {
    return TaskScheduler::AddTimer(delayType, milliseconds, std::move(onDue), std::move(onDrop));
  });
}

Task<void> DelayFrame(int frames, CancellationToken cancellationToken) {
  if (frames < 0) throw std::invalid_argument("DelayFrame: negative frame count");
  if (frames == 0) return Immediate(cancellationToken);
  return StartWait(cancellationToken, [&](std::function<void()> onDue, std::function<void()> onDrop) {
    return TaskScheduler::AddFrameWait(frames, std::move(onDue), std::move(onDrop));
  });
}

// Called in the Update of frame 5, this resumes at frame 6's point, since frame 5's own does not
// count.
Task<void> Yield(CancellationToken cancellationToken) { return DelayFrame(1, std::move(cancellationToken)); }

// The explicit <void> selects the template; a plain call would pick this overload again and
// recurse.
Task<void> WhenAll(std::vector<Task<void>> tasks) { return WhenAll<void>(std::move(tasks)); }

Task<size_t> WhenAny(std::vector<Task<void>> tasks) { return WhenAny<void>(std::move(tasks)); }

}  // namespace Engine
