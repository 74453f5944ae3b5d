#pragma once
// Cooperative cancellation: a CancellationTokenSource cancels, its CancellationTokens observe.
//
// Threads: Cancel may be called from any thread. The cancelled flag is visible at once on every
// thread, linked sources are cancelled at once too; registered callbacks always run on the main
// thread: inline when Cancel is called there, otherwise posted to MainThreadQueue (they then run
// at the next frame point or Drain). CancelAfter and Dispose are main thread only.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/TaskScheduler.h"

namespace Engine {

namespace detail {
class CancellationState;
}

class CancellationToken;

// Unregisters its callback when disposed or destroyed. A callback already taken out to run
// still runs.
class CancellationRegistration {
 public:
  CancellationRegistration() = default;
  CancellationRegistration(std::weak_ptr<detail::CancellationState> state, uint64_t id)
      : state_(std::move(state)), id_(id) {}
  ~CancellationRegistration() { Dispose(); }
  CancellationRegistration(CancellationRegistration&& other) noexcept;
  CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
  CancellationRegistration(const CancellationRegistration&) = delete;
  CancellationRegistration& operator=(const CancellationRegistration&) = delete;

  void Dispose();

 private:
  std::weak_ptr<detail::CancellationState> state_;
  uint64_t id_ = 0;
};

// Cheap copyable view of a source. The default token is None: it never cancels.
class CancellationToken {
 public:
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}

  static CancellationToken None() { return {}; }

  bool IsCancellationRequested() const;
  bool CanBeCanceled() const { return state_ != nullptr; }
  // Throws OperationCanceledException carrying this token when cancellation was requested.
  void ThrowIfCancellationRequested() const;
  // The callback runs once, on the main thread, when the source is cancelled; at once (or posted,
  // off the main thread) when it already is. A None token never calls it. An exception out of the
  // callback goes to the unobserved-exception sink.
  [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

  bool operator==(const CancellationToken& other) const { return state_ == other.state_; }

  const std::shared_ptr<detail::CancellationState>& State() const { return state_; }

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

// What a cancelled wait throws to its awaiter.
class OperationCanceledException : public std::exception {
 public:
  OperationCanceledException() = default;
  explicit OperationCanceledException(CancellationToken token) : token_(std::move(token)) {}
  const char* what() const noexcept override { return "The operation was canceled."; }
  const CancellationToken& Token() const { return token_; }

 private:
  CancellationToken token_;
};

// A shared handle: copies refer to the same source.
class CancellationTokenSource {
 public:
  CancellationTokenSource();  // a new source, not cancelled

  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const;
  // Any thread. Idempotent.
  void Cancel();
  // Cancels once `milliseconds` of the given clock (game time unless told otherwise) have passed
  // at the frame points; a later call re-arms the timer, a negative value disarms it, 0 cancels at
  // the next frame point that counts (see TaskScheduler.h). Main thread.
  void CancelAfter(int milliseconds, DelayType delayType = DelayType::DeltaTime);
  // Drops the timer, the links to parent tokens and the registered callbacks. The source can
  // still be cancelled afterwards; its tokens then report it. Main thread.
  void Dispose();

  // A source cancelled as soon as any of the tokens is (already cancelled when one already is).
  static CancellationTokenSource CreateLinkedTokenSource(const std::vector<CancellationToken>& tokens);
  template <class... Tokens>
  static CancellationTokenSource CreateLinkedTokenSource(const CancellationToken& first, const Tokens&... rest) {
    return CreateLinkedTokenSource(std::vector<CancellationToken>{first, CancellationToken(rest)...});
  }

  bool operator==(const CancellationTokenSource& other) const { return state_ == other.state_; }

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace Engine
