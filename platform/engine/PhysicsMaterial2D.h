#pragma once
// Surface of 2D colliders: friction and bounciness (restitution), both from 0 up.
#include "platform/engine/Asset.h"

namespace Engine {

class PhysicsMaterial2D : public Asset {
  HALVORN_ASSET_TYPE(PhysicsMaterial2D, Asset)

 public:
  PhysicsMaterial2D() = default;
  PhysicsMaterial2D(float friction_, float bounciness_) : friction(friction_), bounciness(bounciness_) {}
  float friction = 0.4f;
  float bounciness = 0.f;
};

}  // namespace Engine
