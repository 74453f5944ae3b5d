/*
 * Casts rays against box and sphere colliders. Both public queries share CastAgainstColliders,
 * which normalises the direction, walks the active scene's roots, filters colliders by layer and
 * state, and hands each hit to a callback. The shape tests rely on that unit length to report
 * world distances. A ray that starts inside a shape does not hit it.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SphereCollider.h"

namespace Engine {

namespace {

bool HasZeroAxis(Vector3 s) { return s.x == 0.f || s.y == 0.f || s.z == 0.f; }

}  // namespace

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& point, Vector3& normal) const {
  const Transform* t = transform();
  const Vector3 scale = t->lossyScale();
  if (HasZeroAxis(scale)) return false;  // flat: no inside to enter
  // The placement is affine, so the ray's parameter in local space is its world distance.
  const Vector3 o = t->InverseTransformPoint(ray.origin);
  const Vector3 d = t->InverseTransformVector(ray.direction);
  float tNear = -Mathf::Infinity, tFar = Mathf::Infinity;
  int axis = -1;
  // Slab test: the hit lies at the latest entry over the three axes, if no axis is left before it.
  // For an unscaled box of size 1 at the origin and a ray from (0, 0, -5) along +z, x and y are
  // parallel and pass, z gives 4.5 and 5.5, so tNear is 4.5.
  for (int i = 0; i < 3; ++i) {
    const float half = std::fabs(size[i]) * 0.5f;
    const float lo = center[i] - half, hi = center[i] + half;
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo || o[i] > hi) return false;
      continue;
    }
    float t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
    }
    tFar = std::min(tFar, t2);
  }
  if (axis < 0 || tNear > tFar || tNear < 0.f || tNear > maxDistance) return false;
  Vector3 n;
  n[axis] = d[axis] > 0.f ? -1.f : 1.f;
  distance = tNear;
  point = ray.origin + ray.direction * tNear;
  // Only one component of n is nonzero, so the division matters for its sign: a negative scale
  // flips the normal to the mirrored side.
  normal = (t->rotation() * Vector3(n.x / scale.x, n.y / scale.y, n.z / scale.z)).normalized();
  return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, float& distance, Vector3& point, Vector3& normal) const {
  const Transform* t = transform();
  const Vector3 s = t->lossyScale();
  // The largest axis scale keeps the shape a sphere: radius 0.5 under scale (1, 2, 3) becomes 1.5.
  const float r = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const Vector3 c = t->TransformPoint(center);
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float outside = Vector3::Dot(oc, oc) - r * r;
  if (r <= 0.f || outside < 0.f || b > 0.f) return false;  // inside, or moving away
  // Solves t^2 + 2bt + outside = 0, which holds for a unit direction. Head on from 5 units off a
  // sphere of radius 1: b = -5, outside = 24, disc = 1, and the nearer root is 4.
  const float disc = b * b - outside;
  if (disc < 0.f) return false;
  const float hit = -b - std::sqrt(disc);
  if (hit < 0.f || hit > maxDistance) return false;
  distance = hit;
  point = ray.origin + ray.direction * hit;
  normal = (point - c).normalized();
  return true;
}

namespace {

// Calls `visit` with every hit of the ray within `limit()` against the colliders the mask lets
// through; `limit` is read before each collider.
template <class Limit, class Visit>
void CastAgainstColliders(Vector3 origin, Vector3 direction, int32_t layerMask, Limit limit, Visit visit) {
  const Vector3 dir = direction.normalized();
  // The negated comparison also rejects a NaN limit.
  if (dir.sqrMagnitude() == 0.f || !(limit() >= 0.f)) return;
  const Ray ray{origin, dir};
  for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
    for (Collider* c : root->GetComponentsInChildren<Collider>()) {
      const int layer = c->gameObject()->layer;
      if (!c->isActiveAndEnabled() || layer < 0 || layer > 31 || !(layerMask & (1 << layer))) continue;
      float distance = 0.f;
      Vector3 point, normal;
      if (c->Raycast(ray, limit(), distance, point, normal)) visit(RaycastHit{point, normal, distance, Ref<Collider>(c)});
    }
  }
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int32_t layerMask) {
  hit = RaycastHit{};
  bool found = false;
  // The limit shrinks to the best distance so far, so later colliders are tested only up to it; at
  // equal distance the first one found stays.
  CastAgainstColliders(
      origin, direction, layerMask, [&] { return found ? hit.distance : maxDistance; },
      [&](RaycastHit h) {
        if (!found || h.distance < hit.distance) {
          hit = std::move(h);
          found = true;
        }
      });
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask) {
  std::vector<RaycastHit> hits;
  CastAgainstColliders(
      origin, direction, layerMask, [&] { return maxDistance; }, [&](RaycastHit h) { hits.push_back(std::move(h)); });
  return hits;
}

}  // namespace Engine
