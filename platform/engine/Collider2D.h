#pragma once
// Base of the 2D shapes. A shape lives on its object's active Rigidbody2D, or on a static body of
// its own when the object has none; it exists while the component is active and enabled.
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/PhysicsMaterial2D.h"
#include "platform/engine/Vector2.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace Engine {

class Rigidbody2D;

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // A trigger reports overlaps and does not push.
  bool isTrigger = false;
  // Shape centre in the object's local space.
  Vector2 offset;

  // Its own surface; without one the body's material, then the defaults.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

  // The body the shape is on, when it is a Rigidbody2D's.
  Rigidbody2D* attachedRigidbody() const;
  // The shape's world box; centre at the object's position and zero size without a shape.
  Bounds bounds() const;

  // For the physics layer: drops the shape and makes it again where it belongs now. The layer
  // does this before each step for a shape whose settings (or object scale) changed since.
  void Rebuild();
  bool ShapeChanged() const;
  void ApplyMaterial();
  void SyncStaticBody();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The shape in body space (scale applied), made into a fixture from `def`.
  virtual b2Fixture* MakeFixture(b2Body& body, b2FixtureDef& def, Vector2 scale) const = 0;
  // The type's own shape settings, compared before each step.
  virtual std::vector<float> ShapeSettings() const = 0;
  void CopyCommon(const Collider2D& source);
  void SetCommonFields(const nlohmann::json& fields);

 private:
  void Detach();
  std::vector<float> AllSettings() const;

  b2Fixture* fixture_ = nullptr;
  b2Body* ownBody_ = nullptr;       // the static body when there is no Rigidbody2D
  Ref<Rigidbody2D> rigidbody_;  // whose body fixture_ is on, when not on ownBody_
  uint64_t bodySerial_ = 0;     // of that body
  uint64_t generation_ = 0;
  Vector2 syncedPosition_;
  float syncedAngle_ = 0.f;
  std::shared_ptr<PhysicsMaterial2D> sharedMaterial_;
  std::vector<float> builtSettings_;  // what fixture_ was made from
};

}  // namespace Engine
