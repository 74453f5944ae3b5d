/*
 * Draws integers, floats and disc points from one Mersenne Twister, whose shared state makes the
 * order of calls decide the results.
 */
#include "platform/engine/Random.h"

#include <cmath>

#include "platform/engine/Mathf.h"

namespace Engine {

std::mt19937& Random::Generator() {
  // The fixed seed makes runs without InitState repeat the same sequence.
  static std::mt19937 generator(0x5eed);
  return generator;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Generator());
}

float Random::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // A 24-bit grid over the closed range, so both ends can come up.
  uint32_t bits = Generator()() >> 8;
  return min + (max - min) * (static_cast<float>(bits) / static_cast<float>((1u << 24) - 1));
}

Vector2 Random::insideUnitCircle() {
  float angle = Range(0.f, 2.f * Mathf::PI);
  // The square root spreads points evenly by area: a quarter of the draws land within radius 0.5,
  // which holds a quarter of the disc.
  float radius = std::sqrt(Range(0.f, 1.f));
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace Engine
