#pragma once
// 3D physics queries against the colliders of the active scene, and the simulation switch.
// Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector3.h"

namespace Engine {

// What a ray cast hit; all zero (and no collider) when it hit nothing.
struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.f;
  Ref<Collider> collider;
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 2;
  // Every layer but the one that ignores rays.
  static constexpr int32_t DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  static constexpr int32_t AllLayers = ~0;

  // The nearest hit of the ray from `origin` along `direction` (any length but zero) within
  // maxDistance, against the enabled colliders of active objects whose layer is in layerMask.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int32_t layerMask = DefaultRaycastLayers);

  // Every hit of the ray (one per collider), in no particular order.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                            int32_t layerMask = DefaultRaycastLayers);

  // Whether the engine steps the simulation by itself each fixed step.
  static inline bool autoSimulation = true;
};

}  // namespace Engine
