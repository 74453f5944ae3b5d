#pragma once
// A clock that moves only when told: deterministic frames for tests.
#include <stdexcept>

#include "platform/engine/Clock.h"

namespace Engine {

class VirtualClock : public Clock {
 public:
  double Now() const override { return now_; }
  void WaitUntil(double) override {}
  // Moves the clock forward; negative amounts are refused.
  void Advance(double seconds) {
    if (!(seconds >= 0.0)) throw std::invalid_argument("VirtualClock::Advance: negative or NaN seconds");
    now_ += seconds;
  }

 private:
  double now_ = 0.0;
};

}  // namespace Engine
