#pragma once
// Class of a ball path by its peg hits: L hits on "Circle1" pegs and R on "Circle2" pegs give
// 4 × L + R while both are at most 3; three of each and anything above 3 are Invalid.
#include <cstdint>
#include <optional>
#include <string>

enum class TrajectoryCategory : int32_t {
  Left0Right0 = 0, Left0Right1, Left0Right2, Left0Right3,
  Left1Right0, Left1Right1, Left1Right2, Left1Right3,
  Left2Right0, Left2Right1, Left2Right2, Left2Right3,
  Left3Right0, Left3Right1, Left3Right2,
  Invalid = 15,
};

namespace TrajectoryCategories {

TrajectoryCategory FromHits(int left, int right);
// The member's name ("Left1Right2", "Invalid").
std::string Name(TrajectoryCategory category);
// A member name, or a member value in decimal; none for anything else.
std::optional<TrajectoryCategory> Parse(const std::string& text);

}  // namespace TrajectoryCategories
