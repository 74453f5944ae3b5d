/*
 * Keeps one Box2D fixture matched to a component: enabling builds it, disabling or destroying
 * drops it. Rebuild puts it on an active Rigidbody2D's body or on a static body made here, and
 * records the settings, body serial and world generation it was built with. Later calls check the
 * serial and generation before using the raw Box2D pointers, because the body or the whole world
 * may have gone in the meantime.
 */
#include "platform/engine/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Physics2D.h"
#include "platform/engine/Rigidbody2D.h"

namespace Engine {

Collider2D::~Collider2D() { Detach(); }

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
  sharedMaterial_ = std::move(material);
  ApplyMaterial();
}

// The serial tells the body the fixture was made on from a later one of the same Rigidbody2D. On a
// mismatch the fixture pointer must not be used, as it went with its old body.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  Rigidbody2D* rb = rigidbody_.Get();
  return fixture_ && rb && rb->bodySerial() == bodySerial_ ? rb : nullptr;
}

Bounds Collider2D::bounds() const {
  if (fixture_ && generation_ == Physics2D::Generation() && (ownBody_ || attachedRigidbody())) {
    b2AABB box;
    // Starts inside out, so the first Combine simply takes the child's box.
    box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    const b2Transform& xf = fixture_->GetBody()->GetTransform();
    for (int child = 0; child < fixture_->GetShape()->GetChildCount(); ++child) {
      b2AABB part;
      fixture_->GetShape()->ComputeAABB(&part, xf, child);
      box.Combine(part);
    }
    // Box2D pads polygons by its skin radius; the reported box is the shape itself.
    b2Vec2 c = box.GetCenter(), e = box.GetExtents();
    if (fixture_->GetType() == b2Shape::e_polygon) e -= b2Vec2(b2_polygonRadius, b2_polygonRadius);
    float z = transform()->position().z;
    return {Vector3(c.x, c.y, z), Vector3(std::max(0.f, e.x), std::max(0.f, e.y), 0.f)};
  }
  return {transform() ? transform()->position() : Vector3(), Vector3()};
}

void Collider2D::OnEnable() { Rebuild(); }
void Collider2D::OnDisable() { Detach(); }

void Collider2D::Detach() {
  // Under another generation the pointers belong to an earlier world, so they are only cleared and
  // not passed to Box2D.
  bool live = generation_ == Physics2D::Generation();
  if (live && ownBody_) {
    ownBody_->GetWorld()->DestroyBody(ownBody_);  // takes the fixture
  } else if (live && fixture_) {
    // On a Rigidbody2D's body, unless that body went (and took the fixture along).
    if (Rigidbody2D* rb = attachedRigidbody()) rb->body()->DestroyFixture(fixture_);
  }
  fixture_ = nullptr;
  ownBody_ = nullptr;
  rigidbody_ = Ref<Rigidbody2D>();
  bodySerial_ = 0;
}

void Collider2D::Rebuild() {
  // Dropping first means that a rebuild of an inactive collider ends with no shape, and that one
  // moving to another body leaves nothing on the old one.
  Detach();
  if (!isActiveAndEnabled()) return;
  b2Body* body = nullptr;
  Rigidbody2D* rb = GetComponent<Rigidbody2D>();
  // A disabled Rigidbody2D, or one without a body, counts as none: the collider then gets its own
  // static body.
  if (rb && rb->isActiveAndEnabled() && rb->body()) {
    body = rb->body();
    rigidbody_ = Ref<Rigidbody2D>(rb);
    bodySerial_ = rb->bodySerial();
  } else {
    Vector3 p = transform()->position();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(p.x, p.y);
    def.angle = transform()->eulerAngles().z * Mathf::Deg2Rad;
    // The body stores a Component pointer while the fixture below stores a Collider2D pointer;
    // whoever reads them back must cast to the same type.
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Component*>(this));
    ownBody_ = body = Physics2D::World().CreateBody(&def);
    syncedPosition_ = {p.x, p.y};
    syncedAngle_ = transform()->eulerAngles().z;
  }
  generation_ = Physics2D::Generation();
  b2FixtureDef def;
  def.isSensor = isTrigger;
  def.density = 1.f;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  Vector3 s = transform()->lossyScale();
  // Scale is passed as absolute values, so an object at (-2, 1) gets the same shape as one at (2,
  // 1).
  fixture_ = MakeFixture(*body, def, Vector2(std::fabs(s.x), std::fabs(s.y)));
  builtSettings_ = AllSettings();
  ApplyMaterial();
  if (rb && rigidbody_) rb->PreStep();  // the body's mass follows its new shape
}

// A circle of radius 0.5, not a trigger, with no offset and at scale 1, gives {0.5, 0, 0, 0, 1,
// 1}. A setting left out of this list would not cause a rebuild when it changes.
std::vector<float> Collider2D::AllSettings() const {
  std::vector<float> all = ShapeSettings();
  Vector3 s = transform()->lossyScale();
  all.insert(all.end(), {isTrigger ? 1.f : 0.f, offset.x, offset.y, std::fabs(s.x), std::fabs(s.y)});
  return all;
}

bool Collider2D::ShapeChanged() const { return fixture_ && AllSettings() != builtSettings_; }

void Collider2D::ApplyMaterial() {
  // A material set while there is no usable fixture is just kept; Rebuild calls this again once it
  // has made one.
  if (!fixture_ || generation_ != Physics2D::Generation() || (!ownBody_ && !attachedRigidbody())) return;
  const PhysicsMaterial2D* m = sharedMaterial_.get();
  if (!m && rigidbody_) m = rigidbody_->sharedMaterial().get();
  PhysicsMaterial2D defaults;
  if (!m) m = &defaults;
  fixture_->SetFriction(m->friction);
  fixture_->SetRestitution(m->bounciness);
  // Existing contacts mix the surfaces when they begin; refresh them.
  for (b2ContactEdge* e = fixture_->GetBody()->GetContactList(); e; e = e->next) e->contact->ResetFriction(), e->contact->ResetRestitution();
}

void Collider2D::SyncStaticBody() {
  if (!ownBody_ || generation_ != Physics2D::Generation()) return;
  Vector3 p = transform()->position();
  float angle = transform()->eulerAngles().z;
  // Compared exactly with the last values sent, so a shape that has not moved costs no
  // SetTransform.
  if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && angle == syncedAngle_) return;
  ownBody_->SetTransform(b2Vec2(p.x, p.y), angle * Mathf::Deg2Rad);
  syncedPosition_ = {p.x, p.y};
  syncedAngle_ = angle;
}

// These are plain assignments: an existing fixture takes on the trigger flag and offset at its
// next Rebuild, and the material through ApplyMaterial.
void Collider2D::CopyCommon(const Collider2D& source) {
  isTrigger = source.isTrigger;
  offset = source.offset;
  sharedMaterial_ = source.sharedMaterial_;
}

// A missing key keeps the current value, as does an offset that is not an array of two numbers.
void Collider2D::SetCommonFields(const nlohmann::json& fields) {
  if (!fields.is_object()) return;
  isTrigger = fields.value("isTrigger", isTrigger);
  if (auto it = fields.find("offset"); it != fields.end() && it->is_array() && it->size() == 2 &&
                                       (*it)[0].is_number() && (*it)[1].is_number())
    offset = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

}  // namespace Engine
