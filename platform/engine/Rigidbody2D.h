#pragma once
// A 2D physics body. The body exists while the component is active and enabled; taking the
// object out of the scene (deactivating it) removes the body and its contacts, and putting it
// back starts a body at rest at the object's placement. Settings are applied before each step.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/PhysicsMaterial2D.h"
#include "platform/engine/Vector2.h"

class b2Body;

namespace Engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };
// Continuous makes a fast body a bullet: it does not tunnel through thin shapes.
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float mass = 1.f;
  float gravityScale = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool freezeRotation = false;
  CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Discrete;

  // World units per second; kept while no body exists and given to the next one.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  Vector2 position() const;
  float rotation() const;  // degrees
  // Force at the centre of mass: a force acts over the next step, an impulse changes the
  // velocity at once. Nothing happens without a body.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

  // The surface of colliders that have no material of their own.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

  // Copies and template fields: "bodyType" ("Dynamic" | "Kinematic" | "Static"), "mass",
  // "gravityScale", "drag", "angularDrag", "freezeRotation", "collisionDetectionMode"
  // ("Discrete" | "Continuous").
  void CopyFrom(const Rigidbody2D& source);
  void SetFields(const nlohmann::json& fields);

  // For the physics layer.
  b2Body* body() const;
  // Changes with every body made, so a shape can tell whether the body it was put on still exists.
  uint64_t bodySerial() const { return body() ? bodySerial_ : 0; }
  void PreStep();
  void PostStep();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void DestroyBody();
  void RebuildColliders();

  b2Body* body_ = nullptr;
  uint64_t generation_ = 0;
  uint64_t bodySerial_ = 0;
  Vector2 pendingVelocity_;
  float pendingAngularVelocity_ = 0.f;
  Vector2 syncedPosition_;  // what the body last wrote to (or read from) the transform
  float syncedAngle_ = 0.f;
  std::shared_ptr<PhysicsMaterial2D> sharedMaterial_;
};

}  // namespace Engine
