#pragma once
// A reusable time-out: Timeout(ms) hands out a token that is cancelled once ms of the chosen clock
// (game time by default) have passed at the frame points, or as soon as the optional outer token
// is cancelled. Reset disarms it for the next user; a controller that did not time out keeps its
// sources, so reusing it allocates nothing. Main thread only.
#include <optional>

#include "platform/engine/Cancellation.h"

namespace Engine {

class TimeoutController {
 public:
  explicit TimeoutController(DelayType delayType = DelayType::DeltaTime);
  explicit TimeoutController(CancellationToken linkToken, DelayType delayType = DelayType::DeltaTime);
  ~TimeoutController();
  TimeoutController(const TimeoutController&) = delete;
  TimeoutController& operator=(const TimeoutController&) = delete;

  // Arms (or re-arms) the time-out and returns the token to pass to the work. Negative
  // milliseconds are std::invalid_argument; std::logic_error after Dispose.
  CancellationToken Timeout(int milliseconds);
  // The token Timeout returns, armed or not.
  CancellationToken Token() const;
  // True once the armed time-out ran out (not when only the outer token was cancelled).
  bool IsTimeout() const;
  // Disarms the time-out. Returns true when the controller had not been cancelled (neither timed
  // out nor cancelled through the outer token), so its token is reused as it is; after a
  // time-out it renews its sources and returns false.
  bool Reset();
  void Dispose();

 private:
  void Renew();

  DelayType delayType_;
  CancellationToken linkToken_;
  CancellationTokenSource timeoutSource_;
  std::optional<CancellationTokenSource> linkedSource_;  // timeoutSource_ joined with linkToken_
  bool disposed_ = false;
};

}  // namespace Engine
