#pragma once
// The one random engine of the process, seeded once from the system's entropy source. Every
// random draw of the framework's utilities takes from it. Thread-safe.
#include <cstdint>

namespace Halvorn {

class ProcessRandom {
 public:
  // A uniform integer from min to max, both included; min must not exceed max.
  static int64_t Between(int64_t min, int64_t max);
  // A uniform float between a and b, both ends included (in either order).
  static float Range(float a, float b);
};

}  // namespace Halvorn
