#pragma once
// The in-memory path of one ball: samples of position and rotation, the sample indices of its
// contacts, where it landed and its class. A sample index is the index of the latest sample at
// the moment of the event.
#include <cstdint>
#include <string>
#include <vector>

#include "minigames/TrajectoryCategory.h"

struct BallTrajectory {
  std::vector<float> px;  // position x, world units
  std::vector<float> py;  // position y
  std::vector<float> pz;  // rotation about z, degrees in [0, 360)
  std::vector<int32_t> circle1Collisions;
  std::vector<int32_t> circle2Collisions;
  std::vector<int32_t> collisionFrames;
  int32_t bottomFrame = -1;
  int32_t index = 0;  // outlet number
  int32_t score = 0;
  int32_t scoreAreaIndex = 0;
  int32_t scoreAreaFrame = -1;
  std::string colliderKey;  // names of the colliders touched, then outlet and score once landed
  TrajectoryCategory category = TrajectoryCategory::Left0Right0;

  int32_t CurrentSampleIndex() const { return static_cast<int32_t>(px.size()) - 1; }
  // Classifies a finished path that landed and closes its collider key.
  void OnRecordFinished();
};

// The two impulse sizes of one sweep pass.
struct TraverseInfo {
  int32_t initForce = 0;
  int32_t collisionForce = 0;
};
