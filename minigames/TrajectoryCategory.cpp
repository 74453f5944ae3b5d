/*
 * Turns peg-hit counts into a class number and converts between class and text. Parse compares
 * with what Name returns, so the two cannot drift apart.
 */
#include "minigames/TrajectoryCategory.h"

#include <charconv>

namespace TrajectoryCategories {

TrajectoryCategory FromHits(int left, int right) {
  if (left < 0 || right < 0 || left > 3 || right > 3) return TrajectoryCategory::Invalid;
  return static_cast<TrajectoryCategory>(4 * left + right);  // 3 and 3 fall on Invalid
}

std::string Name(TrajectoryCategory category) {
  int v = static_cast<int>(category);
  if (v < 0 || v >= 15) return "Invalid";
  return "Left" + std::to_string(v / 4) + "Right" + std::to_string(v % 4);
}

std::optional<TrajectoryCategory> Parse(const std::string& text) {
  for (int v = 0; v <= 15; ++v)
    if (text == Name(static_cast<TrajectoryCategory>(v))) return static_cast<TrajectoryCategory>(v);
  int value = 0;
  // The whole text must be a number: "9" gives Left2Right1 (4 × 2 + 1), while "9x" stops early and
  // is refused.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 15)
    return static_cast<TrajectoryCategory>(value);
  return std::nullopt;
}

}  // namespace TrajectoryCategories
