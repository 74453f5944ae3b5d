/*
 * Implements cancellation sources, tokens and registrations as handles on one shared
 * CancellationState. Cancelling sets the flag, passes the cancel on to linked sources, then runs
 * the registered callbacks on the main thread. The state's mutex guards its callbacks and links,
 * and no code here holds two states' mutexes at once or runs a callback under one. Links between
 * states are weak in both directions, so linking does not keep a source alive.
 */
#include "platform/engine/Cancellation.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/engine/MainThreadQueue.h"

namespace Engine {

namespace detail {

class CancellationState {
 public:
  // Set under the mutex but read without it by IsCancellationRequested, hence atomic. It never
  // goes back to false.
  std::atomic<bool> canceled{false};
  std::mutex mutex;
  std::map<uint64_t, std::function<void()>> callbacks;  // by registration order
  uint64_t nextId = 1;
  std::vector<std::weak_ptr<CancellationState>> children;  // linked sources
  std::vector<std::weak_ptr<CancellationState>> parents;
  TaskScheduler::WaitId timer = 0;  // main thread only
};

}  // namespace detail

namespace {

using detail::CancellationState;

// Catches everything, so one throwing callback does not stop those after it or escape into whoever
// called Cancel.
void RunCallback(const std::function<void()>& callback) {
  try {
    callback();
  } catch (...) {
    TaskScheduler::PublishUnobservedException(std::current_exception());
  }
}

// Main thread. One at a time, so a callback may register or unregister others.
void RunCallbacks(const std::shared_ptr<CancellationState>& state) {
  for (;;) {
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->callbacks.empty()) return;
      auto it = state->callbacks.begin();
      callback = std::move(it->second);
      state->callbacks.erase(it);
    }
    RunCallback(callback);
  }
}

void CancelState(const std::shared_ptr<CancellationState>& state) {
  std::vector<std::weak_ptr<CancellationState>> children;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // Makes repeated cancels harmless: only the first caller gets past this point, so the children
    // and callbacks are handled once.
    if (state->canceled.load(std::memory_order_relaxed)) return;
    // Setting the flag under the mutex closes the race with Register: a callback is either in the
    // map before this and gets run below, or its Register call sees the flag and runs or posts it
    // itself.
    state->canceled.store(true, std::memory_order_release);
    children.swap(state->children);
  }
  // Linked sources see the flag at once, on this thread.
  for (auto& weak : children) {
    if (auto child = weak.lock()) CancelState(child);
  }
  if (MainThreadQueue::IsMainThread()) {
    RunCallbacks(state);
  } else {
    // The captured shared pointer keeps the state alive until the queue gets to it, even if all
    // sources and tokens are gone by then.
    MainThreadQueue::Post([state] { RunCallbacks(state); });
  }
}

void StopTimer(CancellationState& state) {
  if (state.timer != 0) TaskScheduler::CancelWait(state.timer);
  state.timer = 0;
}

}  // namespace

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
  other.id_ = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
  // Without this test, self-assignment would unregister the handle's own callback.
  if (this != &other) {
    Dispose();
    state_ = std::move(other.state_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void CancellationRegistration::Dispose() {
  auto state = state_.lock();
  state_.reset();
  // Nothing to remove when the state is gone, or when this handle was moved from or already
  // disposed.
  if (!state || id_ == 0) return;
  std::function<void()> removed;  // destroyed outside the lock: it may hold registrations too
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->callbacks.find(id_);
    if (it != state->callbacks.end()) {
      removed = std::move(it->second);
      state->callbacks.erase(it);
    }
  }
  id_ = 0;
}

bool CancellationToken::IsCancellationRequested() const {
  return state_ && state_->canceled.load(std::memory_order_acquire);
}

void CancellationToken::ThrowIfCancellationRequested() const {
  if (IsCancellationRequested()) throw OperationCanceledException(*this);
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
  if (!state_ || !callback) return {};
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->canceled.load(std::memory_order_relaxed)) {
      uint64_t id = state_->nextId++;
      state_->callbacks.emplace(id, std::move(callback));
      return CancellationRegistration(state_, id);
    }
  }
  // Reached only when already cancelled. The lock is released by now, so the callback may itself
  // call Register on this token.
  if (MainThreadQueue::IsMainThread()) {
    RunCallback(callback);
  } else {
    MainThreadQueue::Post(std::move(callback));
  }
  return {};
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<CancellationState>()) {}

bool CancellationTokenSource::IsCancellationRequested() const { return Token().IsCancellationRequested(); }

void CancellationTokenSource::Cancel() { CancelState(state_); }

void CancellationTokenSource::CancelAfter(int milliseconds, DelayType delayType) {
  StopTimer(*state_);
  if (milliseconds < 0 || IsCancellationRequested()) return;
  // A weak pointer, so a pending timer does not keep an abandoned source alive.
  std::weak_ptr<CancellationState> weak = state_;
  state_->timer = TaskScheduler::AddTimer(delayType, milliseconds, [weak] {
    if (auto state = weak.lock()) {
      // The timer has fired, so its id is cleared first; a later StopTimer must not cancel a wait
      // that is over.
      state->timer = 0;
      CancelState(state);
    }
  });
}

void CancellationTokenSource::Dispose() {
  StopTimer(*state_);
  // Swapped out under the lock but destroyed at the end of the function, because destroying a
  // callback may dispose registrations that lock this same mutex.
  std::map<uint64_t, std::function<void()>> callbacks;
  std::vector<std::weak_ptr<CancellationState>> parents;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    callbacks.swap(state_->callbacks);
    parents.swap(state_->parents);
  }
  for (auto& weak : parents) {
    auto parent = weak.lock();
    if (!parent) continue;
    std::lock_guard<std::mutex> lock(parent->mutex);
    // Removes this source's link and, in passing, those of sources that no longer exist.
    std::erase_if(parent->children, [this](const std::weak_ptr<CancellationState>& c) {
      auto child = c.lock();
      return !child || child == state_;
    });
  }
}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens) {
  CancellationTokenSource source;
  bool cancelNow = false;
  for (auto& token : tokens) {
    auto parent = token.State();
    // Skips None tokens, which have no state and can never cancel.
    if (!parent || parent == source.state_) continue;
    {
      std::lock_guard<std::mutex> lock(parent->mutex);
      // Tested under the parent's mutex, so a concurrent Cancel either finds the new child in the
      // list or is noticed here.
      if (!parent->canceled.load(std::memory_order_relaxed)) {
        // Dropped links of dead sources go here, so a long-lived parent stays small.
        std::erase_if(parent->children, [](const std::weak_ptr<CancellationState>& c) { return c.expired(); });
        parent->children.push_back(source.state_);
      } else {
        cancelNow = true;
      }
    }
    std::lock_guard<std::mutex> lock(source.state_->mutex);
    source.state_->parents.push_back(parent);
  }
  // Left until after the loop, when no mutex is held, since Cancel locks the source's own.
  if (cancelNow) source.Cancel();
  return source;
}

}  // namespace Engine
