/*
 * Measures seconds since construction and sleeps until a point on that same scale, so
 * WaitUntil(Now() + 0.5) blocks for about half a second.
 */
#include "platform/engine/SteadyClock.h"

#include <thread>

namespace Engine {

double SteadyClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SteadyClock::WaitUntil(double when) {
  auto deadline = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(when));
  std::this_thread::sleep_until(deadline);
}

}  // namespace Engine
