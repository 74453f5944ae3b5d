#pragma once
// The engine's pseudo-random source: one process-wide generator, reseeded with InitState (tests
// seed it to replay a run). Main thread only.
#include <cstdint>
#include <random>

#include "platform/engine/Vector2.h"

namespace Engine {

class Random {
 public:
  static void InitState(uint32_t seed) { Generator().seed(seed); }
  // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform in [min, max], both ends possible.
  static float Range(float min, float max);
  static float value() { return Range(0.f, 1.f); }
  // A uniform point of the unit disc.
  static Vector2 insideUnitCircle();

  static std::mt19937& Generator();
};

}  // namespace Engine
