/*
 * Ties a component to a Box2D body that is made in OnEnable from the transform and the settings,
 * and destroyed in OnDisable. PreStep pushes the settings and script-made moves into the body, and
 * PostStep writes the simulated pose back to the transform. The synced position and angle let
 * PreStep tell a script's move from PostStep's own write. Velocities fall back to pending values
 * while there is no body. Angles are degrees on this side and radians in Box2D.
 */
#include "platform/engine/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Collider2D.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Physics2D.h"

namespace Engine {

namespace {

b2BodyType ToBox2D(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

}  // namespace

Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

// The pointer counts only while the physics generation is the one it was made in; after that it is
// treated as gone and is not dereferenced.
b2Body* Rigidbody2D::body() const {
  return body_ && generation_ == Physics2D::Generation() ? body_ : nullptr;
}

Vector2 Rigidbody2D::velocity() const {
  if (b2Body* b = body()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  pendingVelocity_ = v;
  if (b2Body* b = body()) b->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
  if (b2Body* b = body()) return b->GetAngularVelocity() * Mathf::Rad2Deg;
  return pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  pendingAngularVelocity_ = degreesPerSecond;
  if (b2Body* b = body()) b->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
  if (b2Body* b = body()) return {b->GetPosition().x, b->GetPosition().y};
  Vector3 p = transform()->position();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  if (b2Body* b = body()) return b->GetAngle() * Mathf::Rad2Deg;
  return transform()->eulerAngles().z;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  b2Body* b = body();
  // Kinematic and static bodies ignore forces. The true passed below wakes a sleeping body, which
  // would otherwise not react.
  if (!b || bodyType != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
  else b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
  sharedMaterial_ = std::move(material);
  if (!gameObject()) return;
  for (Collider2D* c : gameObject()->GetComponents<Collider2D>()) c->ApplyMaterial();
}

// Takes settings and shares the material, but leaves velocities, the body and the synced pose
// alone; a live body gets the copied settings at its next PreStep.
void Rigidbody2D::CopyFrom(const Rigidbody2D& source) {
  bodyType = source.bodyType;
  mass = source.mass;
  gravityScale = source.gravityScale;
  drag = source.drag;
  angularDrag = source.angularDrag;
  freezeRotation = source.freezeRotation;
  collisionDetectionMode = source.collisionDetectionMode;
  sharedMaterial_ = source.sharedMaterial_;
}

// A missing key keeps the current value, while an unknown bodyType string gives Dynamic. A number
// field holding another JSON type, such as a string, makes value() throw.
void Rigidbody2D::SetFields(const nlohmann::json& fields) {
  if (!fields.is_object()) return;
  if (auto it = fields.find("bodyType"); it != fields.end() && it->is_string()) {
    std::string t = *it;
    bodyType = t == "Kinematic" ? RigidbodyType2D::Kinematic : t == "Static" ? RigidbodyType2D::Static : RigidbodyType2D::Dynamic;
  }
  mass = fields.value("mass", mass);
  gravityScale = fields.value("gravityScale", gravityScale);
  drag = fields.value("drag", drag);
  angularDrag = fields.value("angularDrag", angularDrag);
  freezeRotation = fields.value("freezeRotation", freezeRotation);
  if (auto it = fields.find("collisionDetectionMode"); it != fields.end() && it->is_string())
    collisionDetectionMode = *it == "Continuous" ? CollisionDetectionMode2D::Continuous : CollisionDetectionMode2D::Discrete;
}

void Rigidbody2D::OnEnable() {
  // Drops a body left from an earlier enable, so the component never owns two.
  DestroyBody();
  Vector3 p = transform()->position();
  b2BodyDef def;
  def.type = ToBox2D(bodyType);
  def.position.Set(p.x, p.y);
  def.angle = transform()->eulerAngles().z * Mathf::Deg2Rad;
  def.linearVelocity.Set(pendingVelocity_.x, pendingVelocity_.y);
  def.angularVelocity = pendingAngularVelocity_ * Mathf::Deg2Rad;
  // Converted to Component* before it becomes an integer, so whoever reads the user data must cast
  // it back to Component*, not to Rigidbody2D*.
  def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Component*>(this));
  body_ = Physics2D::World().CreateBody(&def);
  generation_ = Physics2D::Generation();
  static uint64_t serials = 0;
  // Counting starts at 1 because bodySerial() returns 0 for no body.
  bodySerial_ = ++serials;
  syncedPosition_ = {p.x, p.y};
  syncedAngle_ = transform()->eulerAngles().z;
  // Colliders are rebuilt once body_ and its serial are set, and PreStep follows so that its mass
  // scaling works on the rebuilt shapes.
  RebuildColliders();
  PreStep();
}

void Rigidbody2D::OnDisable() {
  // The live velocities must be read before DestroyBody; afterwards the getters would only return
  // the old pending values.
  if (body()) {
    pendingVelocity_ = velocity();
    pendingAngularVelocity_ = angularVelocity();
  }
  DestroyBody();
  RebuildColliders();  // shapes still in the scene stand on static bodies of their own now
}

// The body's shapes go with it; their colliders see that the body is gone and forget them.
void Rigidbody2D::DestroyBody() {
  // Fetched before body_ is cleared, since body() returns null from then on. A body of an earlier
  // generation also gives null, so only the pointer is dropped.
  b2Body* b = body();
  body_ = nullptr;
  if (b) b->GetWorld()->DestroyBody(b);
}

void Rigidbody2D::RebuildColliders() {
  if (!gameObject()) return;
  for (Collider2D* c : gameObject()->GetComponents<Collider2D>()) c->Rebuild();
}

void Rigidbody2D::PreStep() {
  b2Body* b = body();
  if (!b) return;
  // A change of type or of fixed rotation makes Box2D recompute the mass from the shapes, so both
  // come before the mass override below.
  b->SetType(ToBox2D(bodyType));
  b->SetGravityScale(gravityScale);
  b->SetLinearDamping(drag);
  b->SetAngularDamping(angularDrag);
  b->SetFixedRotation(freezeRotation);
  b->SetBullet(collisionDetectionMode == CollisionDetectionMode2D::Continuous);
  // Scales the rotational inertia by the same ratio as the mass: shapes weighing 4 with inertia 2
  // and a wanted mass of 1 end with inertia 0.5. A mass of zero or less keeps what the shapes
  // give.
  if (bodyType == RigidbodyType2D::Dynamic && mass > 0.f && b->GetMass() > 0.f && b->GetMass() != mass) {
    b2MassData data;
    b->GetMassData(&data);
    data.I *= mass / data.mass;
    data.mass = mass;
    b->SetMassData(&data);
  }
  // A transform moved by a script takes the body along.
  Vector3 p = transform()->position();
  float angle = transform()->eulerAngles().z;
  // Exact comparison works because the synced values were read from the transform itself; an
  // untouched transform does not reset the body's pose.
  if (p.x != syncedPosition_.x || p.y != syncedPosition_.y || angle != syncedAngle_) {
    b->SetTransform(b2Vec2(p.x, p.y), angle * Mathf::Deg2Rad);
    syncedPosition_ = {p.x, p.y};
    syncedAngle_ = angle;
  }
}

void Rigidbody2D::PostStep() {
  b2Body* b = body();
  if (!b || b->GetType() == b2_staticBody) return;
  Transform* t = transform();
  Vector3 p = t->position();
  Vector3 e = t->eulerAngles();
  // Only x, y and the z turn come from the simulation; depth and the other two angles keep the
  // transform's values.
  t->SetPositionAndRotation(Vector3(b->GetPosition().x, b->GetPosition().y, p.z),
                            Quaternion::Euler(e.x, e.y, b->GetAngle() * Mathf::Rad2Deg));
  // What the transform holds now, after its own rounding, is the reference for the next step.
  Vector3 q = t->position();
  syncedPosition_ = {q.x, q.y};
  syncedAngle_ = t->eulerAngles().z;
}

}  // namespace Engine
