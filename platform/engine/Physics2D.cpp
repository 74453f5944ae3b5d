/*
 * Runs the process's single Box2D world and turns its contacts into component callbacks. Simulate
 * remakes changed shapes, copies transforms to bodies, steps, copies back, and only then delivers
 * what the listener buffered. The user data pointers of bodies and fixtures lead from Box2D back
 * to components. World creates the world on demand, and Reset drops it and raises the generation.
 */
#include "platform/engine/Physics2D.h"

#include <box2d/box2d.h>

#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/BoxCollider2D.h"
#include "platform/engine/CircleCollider2D.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Rigidbody2D.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

struct ContactEvent {
  bool begin;
  Ref<Collider2D> a, b;
};

// Box2D reports contacts from inside the step, where nothing may change the world: keep them.
class BufferingListener : public b2ContactListener {
 public:
  std::vector<ContactEvent> events;

  void BeginContact(b2Contact* contact) override { Push(true, contact); }
  void EndContact(b2Contact* contact) override { Push(false, contact); }

 private:
  void Push(bool begin, b2Contact* contact) {
    // The pointer must have been stored as a Collider2D*, since reinterpret_cast adjusts nothing.
    // The Refs made below let delivery notice a collider destroyed in the meantime.
    auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
    if (a && b) events.push_back({begin, Ref<Collider2D>(a), Ref<Collider2D>(b)});
  }
};

struct WorldState {
  std::unique_ptr<b2World> world;
  BufferingListener listener;
  uint64_t generation = 1;
  bool stepping = false;
};

WorldState& State() {
  static WorldState state;
  return state;
}

// Every live component of the object that listens, in component order.
std::vector<ContactReceiver2D*> ReceiversOf(GameObject* go) {
  std::vector<ContactReceiver2D*> out;
  if (!go) return out;
  for (Component* c : go->GetAllComponents())
    if (auto* r = dynamic_cast<ContactReceiver2D*>(c); r && c->isActiveAndEnabled()) out.push_back(r);
  return out;
}

// Logs a receiver's std::exception so that the remaining receivers still hear of the contact;
// other thrown types pass through.
template <class F>
void Guarded(F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    EngineLog::Write(LogType::Exception, e.what());
  }
}

// `self` hears of the contact with `other`.
void Deliver(bool begin, const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
  if (!self || !other) return;
  // Read once, so a receiver that flips isTrigger does not change the kind of callback the later
  // ones get.
  bool trigger = self->isTrigger || other->isTrigger;
  for (ContactReceiver2D* r : ReceiversOf(self->gameObject())) {
    if (!self || !other) return;  // an earlier receiver destroyed one of them
    if (trigger) {
      Guarded([&] { begin ? r->OnTriggerEnter2D(*other) : r->OnTriggerExit2D(*other); });
    } else {
      Collision2D collision{other, self, Ref<Rigidbody2D>(other->attachedRigidbody())};
      Guarded([&] { begin ? r->OnCollisionEnter2D(collision) : r->OnCollisionExit2D(collision); });
    }
  }
}

}  // namespace

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

b2World& Physics2D::World() {
  auto& s = State();
  if (!s.world) {
    s.world = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
    // The world holds only a raw pointer to the listener, which lives in the same static state.
    s.world->SetContactListener(&s.listener);
  }
  return *s.world;
}

uint64_t Physics2D::Generation() { return State().generation; }

void Physics2D::Simulate(float step) {
  auto& s = State();
  // A call from inside a running step would re-enter Box2D, so it is ignored, as are zero and
  // negative steps.
  if (s.stepping || step <= 0.f) return;
  b2World& world = World();
  // Written at each step, so a changed Physics2D::gravity reaches an existing world.
  world.SetGravity(b2Vec2(gravity.x, gravity.y));

  // Bodies in creation order, so a rebuilt scene steps the same way.
  std::map<int64_t, Rigidbody2D*> bodies;
  std::map<int64_t, Collider2D*> statics;
  // Box2D lists the newest body first; the maps put the components in rising instance ID instead.
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    uintptr_t p = b->GetUserData().pointer;
    if (!p) continue;
    auto* c = reinterpret_cast<Component*>(p);
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c)) bodies[rb->GetInstanceID()] = rb;
    else if (auto* col = dynamic_cast<Collider2D*>(c)) statics[col->GetInstanceID()] = col;
  }
  // Shapes whose settings changed since they were made are made again first.
  std::vector<Collider2D*> changed;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer); c && c->ShapeChanged()) changed.push_back(c);
  // Gathered before the first Rebuild, so no fixture list changes while it is being walked.
  for (Collider2D* c : changed) c->Rebuild();
  for (auto& [id, col] : statics) col->SyncStaticBody();
  for (auto& [id, rb] : bodies) rb->PreStep();

  s.stepping = true;
  world.Step(step, velocityIterations, positionIterations);
  s.stepping = false;

  for (auto& [id, rb] : bodies) rb->PostStep();

  std::vector<ContactEvent> events;
  // The swap empties the buffer: contacts raised while receivers run wait for a later Simulate
  // instead of growing the vector being walked.
  events.swap(s.listener.events);
  for (const ContactEvent& e : events) {
    Deliver(e.begin, e.a, e.b);
    Deliver(e.begin, e.b, e.a);
  }
}

void Physics2D::FixedStep() {
  // Without a world there is nothing to step, and none is created here.
  if (autoSimulation && State().world) Simulate(Time::fixedDeltaTime);
}

void Physics2D::Reset() {
  auto& s = State();
  s.listener.events.clear();
  s.world.reset();
  ++s.generation;
  gravity = {0.f, -9.81f};
  autoSimulation = true;
}

void Physics2D::RegisterComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace Engine
