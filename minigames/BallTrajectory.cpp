/*
 * Finishes a landed path: its peg-hit counts give the class, and outlet and score complete its
 * key.
 */
#include "minigames/BallTrajectory.h"

void BallTrajectory::OnRecordFinished() {
  category = TrajectoryCategories::FromHits(static_cast<int>(circle1Collisions.size()),
                                            static_cast<int>(circle2Collisions.size()));
  colliderKey += std::to_string(index);
  colliderKey += std::to_string(score);
}
