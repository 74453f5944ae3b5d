#pragma once
// 2D physics over Box2D: one world for the process, stepped once per fixed step after the
// FixedUpdate pass. Rigidbody2D makes an object a moving body; a Collider2D gives it a shape (on
// its own object's Rigidbody2D, or a static body of its own when there is none).
//
// Contacts that begin or end during a step are buffered and delivered after the step, in the
// order Box2D reported them, to every active and enabled component of both objects that is a
// ContactReceiver2D: solid contacts as OnCollisionEnter2D / OnCollisionExit2D, contacts with a
// trigger as OnTriggerEnter2D / OnTriggerExit2D. Receivers may therefore change bodies, apply
// impulses, move or deactivate objects freely. Positions are copied from moved transforms to
// their bodies before the step and from moving bodies to their transforms after it.
//
// Deterministic: the same scene built in the same order and stepped the same way moves the same.
// Main thread only.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/Vector2.h"

class b2World;

namespace Engine {

class Collider2D;
class GameObject;
class Rigidbody2D;

// One side's view of a solid contact.
struct Collision2D {
  Ref<Collider2D> collider;       // the other object's collider
  Ref<Collider2D> otherCollider;  // the receiving object's own collider
  Ref<Rigidbody2D> rigidbody;     // the other collider's body, when it has one
  GameObject* gameObject() const;  // the other object
};

// What components implement to hear of contacts of their object's colliders.
class ContactReceiver2D {
 public:
  virtual ~ContactReceiver2D() = default;
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

class Physics2D {
 public:
  static inline Vector2 gravity{0.f, -9.81f};
  // Whether the frame driver steps the world by itself each fixed step.
  static inline bool autoSimulation = true;
  static inline int velocityIterations = 8;
  static inline int positionIterations = 3;

  // One step of `step` seconds: transforms to bodies, the Box2D step, bodies to transforms, then
  // the buffered contacts.
  static void Simulate(float step);
  // The frame driver's fixed step (when autoSimulation is on).
  static void FixedStep();

  // Drops the world (every body and shape goes); the frame driver's Reset calls it.
  static void Reset();
  // "Rigidbody2D", "CircleCollider2D", "BoxCollider2D" in the component registry.
  static void RegisterComponents();

  // For the 2D components: the world (made on first use) and its generation, which changes
  // whenever Reset drops it, so a component can tell its Box2D pointers went with it.
  static b2World& World();
  static uint64_t Generation();
};

}  // namespace Engine
