/*
 * Joins a timer-driven cancellation source with an optional outer token and reuses both between
 * time-outs. Timeout arms the timer, Reset disarms it, and a source that has been cancelled is
 * replaced through Renew, since it cannot be armed afresh.
 */
#include "platform/engine/TimeoutController.h"

#include <stdexcept>

namespace Engine {

TimeoutController::TimeoutController(DelayType delayType) : delayType_(delayType) {}

TimeoutController::TimeoutController(CancellationToken linkToken, DelayType delayType)
    : delayType_(delayType), linkToken_(std::move(linkToken)) {
  if (linkToken_.CanBeCanceled()) {
    linkedSource_ = CancellationTokenSource::CreateLinkedTokenSource(timeoutSource_.Token(), linkToken_);
  }
}

TimeoutController::~TimeoutController() { Dispose(); }

CancellationToken TimeoutController::Timeout(int milliseconds) {
  if (disposed_) throw std::logic_error("TimeoutController is disposed");
  if (milliseconds < 0) throw std::invalid_argument("TimeoutController: negative time-out");
  // Without new sources the caller would get a token that is already cancelled.
  if (IsTimeout()) Renew();
  timeoutSource_.CancelAfter(milliseconds, delayType_);
  return Token();
}

CancellationToken TimeoutController::Token() const {
  return linkedSource_ ? linkedSource_->Token() : timeoutSource_.Token();
}

// Looks at the timer's own source, not the joined one, so a cancelled outer token does not count
// as a time-out.
bool TimeoutController::IsTimeout() const { return timeoutSource_.IsCancellationRequested(); }

bool TimeoutController::Reset() {
  if (disposed_) return false;
  timeoutSource_.CancelAfter(-1);
  // Checks the joined token, so a cancelled outer token also makes the answer false.
  bool clean = !Token().IsCancellationRequested();
  if (!clean) Renew();
  return clean;
}

void TimeoutController::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (linkedSource_) linkedSource_->Dispose();
  timeoutSource_.Dispose();
}

void TimeoutController::Renew() {
  // The joined source goes first, as it was built on the timer source replaced below.
  if (linkedSource_) linkedSource_->Dispose();
  timeoutSource_.Dispose();
  timeoutSource_ = CancellationTokenSource();
  if (linkToken_.CanBeCanceled()) {
    linkedSource_ = CancellationTokenSource::CreateLinkedTokenSource(timeoutSource_.Token(), linkToken_);
  } else {
    linkedSource_.reset();
  }
}

}  // namespace Engine
