#include "core/ProcessRandom.h"

#include <mutex>
#include <random>

namespace Halvorn {

namespace {

struct Source {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

Source& Shared() {
  static Source source;
  return source;
}

}  // namespace

int64_t ProcessRandom::Between(int64_t min, int64_t max) {
  Source& s = Shared();
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::uniform_int_distribution<int64_t>(min, max)(s.engine);
}

float ProcessRandom::Range(float a, float b) {
  // 2^24 + 1 evenly spaced steps from a to b, both ends among them.
  constexpr int64_t kSteps = int64_t{1} << 24;
  const double t = static_cast<double>(Between(0, kSteps)) / static_cast<double>(kSteps);
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

}  // namespace Halvorn
