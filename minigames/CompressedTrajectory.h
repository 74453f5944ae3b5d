#pragma once
// The trajectory file: one JSON object per path, positions in hundredths of a world unit and
// rotations in whole degrees (both rounded half to even), written indented in UTF-8:
//   {"px": [int], "py": [int], "pz": [int], "circle1Collisions": [int], "circle2Collisions": [int],
//    "collisionFrames": [int], "bottomFrame": int, "score": int, "scoreAreaIndex": int,
//    "scoreAreaFrame": int}
// Members missing from a file keep a new record's values. It carries neither the outlet number
// nor the class; the folder tree does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "minigames/BallTrajectory.h"

struct CompressedTrajectory {
  // Bounds a file must keep: larger ones are damaged or not ours.
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kMaxSamples = 200000;

  std::vector<int32_t> px, py, pz;
  std::vector<int32_t> circle1Collisions, circle2Collisions, collisionFrames;
  int32_t bottomFrame = -1;
  int32_t score = 0;
  int32_t scoreAreaIndex = 0;
  int32_t scoreAreaFrame = -1;

  static int32_t ScalePosition(float worldUnits);
  static int32_t RoundAngle(float degrees);

  static CompressedTrajectory FromTrajectory(const BallTrajectory& path);
  // The path the file describes, as outlet `rootIndex`, class Left0Right0, no collider key.
  BallTrajectory ToTrajectory(int32_t rootIndex) const;

  std::string ToJson() const;
  // None, with the reason in `error`, unless the text is a whole record: every member present
  // with its type, the three position arrays of equal length within kMaxSamples, and every
  // sample index in range (-1 allowed for the two single frames).
  static std::optional<CompressedTrajectory> FromJson(const std::string& text, std::string& error);
  // The file read whole (at most kMaxFileBytes) and parsed as above.
  static std::optional<CompressedTrajectory> ReadFile(const std::string& path, std::string& error);
};
