#pragma once
// Real, monotonic time for the host; WaitUntil sleeps, which paces frames to the target rate.
#include <chrono>

#include "platform/engine/Clock.h"

namespace Engine {

class SteadyClock : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override;
  void WaitUntil(double when) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace Engine
