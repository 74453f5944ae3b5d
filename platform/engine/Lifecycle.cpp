/*
 * Takes components through Awake, OnEnable, Start, OnDisable and OnDestroy as their objects are
 * activated, switched, copied and destroyed. Refresh passes a change of activity down an object
 * tree and calls Sync on each component, which compares the wanted state with the component's
 * flags and updates the live lists. Destruction runs the last steps at once but moves the memory
 * to a graveyard, emptied when the outermost Scope closes. Object::Destroy only queues an object,
 * and RunPendingDestroys carries the queue out through DestroyImmediate. The shared LifecycleState
 * has no lock, so calls must not come from several threads at once.
 */
#include "platform/engine/Lifecycle.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/TimedCalls.h"
#include "platform/engine/Transform.h"

namespace Engine {

namespace {

constexpr double kTimeSlack = 1e-6;  // a due time within a microsecond counts as reached

// The Ref lets an entry outlast its object: one destroyed earlier by another route tests false and
// is skipped.
struct PendingDestroy {
  Ref<Object> object;
  double due;
};

struct LifecycleState {
  int scopeDepth = 0;
  // Owns what was destroyed until it is freed; a GameObject moved here brings its subtree along,
  // since each Transform owns its children.
  std::vector<std::unique_ptr<Object>> graveyard;
  std::vector<Component*> live;  // sorted by (executionOrder, instance id)
  // The live components that take part in each per-frame step (by bit index), sorted the same way.
  std::vector<Component*> stepLive[Lifecycle::kFrameStepCount];
  // Filled by Sync. A component switched off and on before its Start is in here twice; RunStarts
  // tells by started_ that the second entry is done.
  std::vector<Ref<Component>> pendingStart;
  std::vector<PendingDestroy> pendingDestroy;
};

LifecycleState& State() {
  static LifecycleState* state = new LifecycleState;  // lives as long as the process
  return *state;
}

// The instance id breaks ties, giving each component one exact place that Erase can find by binary
// search. Order -5 with id 9 comes before order 0 with id 2, which comes before order 0 with id 7.
bool RunsBefore(const Component* a, const Component* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->GetInstanceID() < b->GetInstanceID();
}

void Insert(std::vector<Component*>& list, Component& c) {
  list.insert(std::upper_bound(list.begin(), list.end(), &c, RunsBefore), &c);
}

// Searches by the component's present order, so that order must not change while it is listed:
// Unlist, change it, then List again. A component that is not in the list is left alone.
void Erase(std::vector<Component*>& list, Component& c) {
  auto it = std::lower_bound(list.begin(), list.end(), &c, RunsBefore);
  if (it != list.end() && *it == &c) list.erase(it);
}

// Turns one step bit into its list index: 4 (binary 100) gives 2. Zero would give 8, past the end
// of stepLive, so callers must pass exactly one bit.
int StepIndex(uint8_t step) { return std::countr_zero(step); }

void Purge() {
  auto& s = State();
  // Destructors may destroy more; keep a scope open while freeing so nothing frees re-entrantly.
  ++s.scopeDepth;
  while (!s.graveyard.empty()) {
    // Moved out before it is freed, because a destructor may add to the graveyard while this batch
    // is being cleared; the loop then takes the additions as a new batch.
    auto dead = std::move(s.graveyard);
    s.graveyard.clear();
    dead.clear();
  }
  --s.scopeDepth;
}

void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) CollectTree(t->GetChild(i)->gameObject(), out);
}

// Returned by value, so a loop over it survives steps that attach or remove components.
std::vector<Component*> ComponentsOf(const GameObject& go) { return go.GetAllComponents(); }

}  // namespace

Lifecycle::Scope::Scope() { ++State().scopeDepth; }

Lifecycle::Scope::~Scope() {
  auto& s = State();
  // Only the outermost Scope frees: closing an inner one takes the depth from 2 to 1 and leaves
  // the graveyard alone.
  if (--s.scopeDepth == 0 && !s.graveyard.empty()) Purge();
}

std::string Lifecycle::Describe(const Component& c, const char* step) {
  return c.TypeName() + "." + step + " of '" + (c.gameObject() ? c.gameObject()->name : std::string()) + "'";
}

void Lifecycle::LogException(const Component& c, const char* step, const char* what) {
  EngineLog::Write(LogType::Exception, what, "in " + Describe(c, step));
}

std::string Lifecycle::CurrentStep() {
  return current_.component ? Describe(*current_.component, current_.name) : std::string();
}

void Lifecycle::List(Component& c) {
  auto& s = State();
  Insert(s.live, c);
  // Each set bit picks a list: frameSteps_ 5 (binary 101) puts the component in lists 0 and 2.
  // Unlist reads the same bits, so they must not change in between.
  for (int i = 0; i < kFrameStepCount; ++i)
    if (c.frameSteps_ & (1 << i)) Insert(s.stepLive[i], c);
}

void Lifecycle::Unlist(Component& c) {
  auto& s = State();
  Erase(s.live, c);
  for (int i = 0; i < kFrameStepCount; ++i)
    if (c.frameSteps_ & (1 << i)) Erase(s.stepLive[i], c);
}

std::vector<Component*> Lifecycle::LiveSnapshot() { return State().live; }

std::vector<Component*> Lifecycle::LiveSnapshot(uint8_t step) { return State().stepLive[StepIndex(step)]; }

void Lifecycle::Sync(Component& c) {
  if (!c.isBehaviour_ || c.IsDestroyed()) return;
  GameObject* go = c.gameObject_;
  // Awake looks at the object's activity and not at enabled_, so a disabled component on an active
  // object still wakes.
  if (go->activeInHierarchy_ && !c.awake_ && !c.destroying_) {
    c.awake_ = true;
    Call(c, "Awake", [&] { c.Awake(); });
    if (c.IsDestroyed()) return;
  }
  // Read again: the step above may have switched things.
  bool shouldLive = go->activeInHierarchy_ && c.enabled_ && !c.destroying_;
  if (shouldLive && !c.live_) {
    // The flag changes before the step runs, so a step that leads back into Sync does not run
    // OnEnable a second time.
    c.live_ = true;
    List(c);
    if (!c.started_) State().pendingStart.emplace_back(&c);
    Call(c, "OnEnable", [&] { c.OnEnable(); });
  } else if (!shouldLive && c.live_) {
    c.live_ = false;
    // Taken off the lists first, so a snapshot made during OnDisable no longer holds this
    // component.
    Unlist(c);
    Call(c, "OnDisable", [&] { c.OnDisable(); });
  }
  // Disabling just the component leaves its routines running; they stop here when the object is
  // inactive.
  if (!go->activeInHierarchy_) RoutineRunner::StopAll(c);
}

void Lifecycle::Refresh(GameObject& go) {
  // A root counts as having an active parent unless it is detached, which keeps the components of
  // a detached template asleep.
  bool parentActive = go.transform_->parent_ ? go.transform_->parent_->gameObject_->activeInHierarchy_ : !go.detached_;
  bool now = go.activeSelf_ && parentActive && !go.destroying_;
  if (now == go.activeInHierarchy_) return;  // its subtree is in line already
  // Stored before the walk, because Sync and the children's Refresh read it.
  go.activeInHierarchy_ = now;
  // Walk copies: steps may add, remove or re-parent; what left this object is no longer ours.
  for (Component* c : ComponentsOf(go))
    if (!c->IsDestroyed() && c->gameObject_ == &go) Sync(*c);
  for (GameObject* child : go.ChildObjects())
    if (!child->IsDestroyed() && child->ParentObject() == &go) Refresh(*child);
}

void Lifecycle::RunStarts() {
  auto& pending = State().pendingStart;
  // In execution order; components enabled by a Start run in a further round.
  while (!pending.empty()) {
    auto batch = std::move(pending);
    pending.clear();
    // Emptied Refs must go before the sort, which dereferences each entry.
    std::erase_if(batch, [](const Ref<Component>& r) { return !r; });
    std::stable_sort(batch.begin(), batch.end(), [](auto& a, auto& b) { return RunsBefore(a.Get(), b.Get()); });
    for (auto& r : batch) {
      Component* c = r.Get();
      // Checked again at its turn, since an earlier Start may have destroyed or disabled it. A
      // disabled one is queued anew by Sync when it next goes live.
      if (!c || !c->live_ || c->started_) continue;
      c->started_ = true;
      Call(*c, "Start", [&] { c->Start(); });
    }
  }
}

void Lifecycle::DestroyComponentNow(Component& c) {
  if (c.IsDestroyed() || c.destroying_) return;
  if (!c.isBehaviour_) {
    EngineLog::LogError("Destroying the Transform of '" + c.gameObject_->name +
                        "' is not allowed; destroy the object instead");
    return;
  }
  Scope scope;
  // Makes Sync see the component as no longer wanted, so OnDisable runs ahead of OnDestroy, and
  // turns away a nested destroy of the same component.
  c.destroying_ = true;
  Sync(c);
  if (c.awake_) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
  RoutineRunner::StopAll(c);
  TimedCalls::Cancel(c);
  c.MarkComponentDestroyed();
  auto& list = c.gameObject_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  // Moved, not freed, so `c` stays readable for the callers that are still using it within an
  // outer Scope.
  State().graveyard.push_back(std::move(*it));
  list.erase(it);
}

void Lifecycle::DestroyObjectNow(GameObject& go) {
  if (go.IsDestroyed() || go.destroying_) return;
  if (go.detached_) {
    EngineLog::LogError("'" + go.name + "' is a detached template; its owner frees it");
    return;
  }
  Scope scope;
  std::vector<GameObject*> tree;
  CollectTree(&go, tree);
  // The whole tree is marked before any step runs, so a step that destroys a descendant object
  // returns at once instead of taking it out of the tree being walked.
  for (GameObject* o : tree) o->destroying_ = true;
  Refresh(go);  // OnDisable through the subtree, routines stopped
  for (GameObject* o : tree)
    for (Component* c : ComponentsOf(*o)) {
      if (c->IsDestroyed() || c->destroying_) continue;
      c->destroying_ = true;
      if (c->isBehaviour_ && c->awake_) Call(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
  // Marking waits for a second pass, so an OnDestroy can still reach the other objects of the
  // tree.
  for (GameObject* o : tree) {
    for (Component* c : ComponentsOf(*o)) {
      if (c->IsDestroyed()) continue;
      RoutineRunner::StopAll(*c);
      TimedCalls::Cancel(*c);
      c->MarkComponentDestroyed();
    }
    o->MarkObjectDestroyed();
  }
  Transform* parent = go.transform_->parent_;
  State().graveyard.push_back(go.transform_->TakeFromSiblings());
  if (parent && !parent->IsDestroyed() && !parent->gameObject_->destroying_) parent->NotifyChildrenChanged();
}

void Lifecycle::ScheduleDestroy(Object* obj, float delay) {
  // A negative delay counts as 0. At time 10 a delay of 2.5 is due at 12.5.
  State().pendingDestroy.push_back({Ref<Object>(obj), Time::timeAsDouble + std::max(0.f, delay)});
}

void Lifecycle::RunPendingDestroys() {
  auto& s = State();
  // A further round runs only after one that destroyed something, as its OnDestroy steps may have
  // scheduled more. A round that finds only future entries ends the loop.
  bool progressed = true;
  while (progressed && !s.pendingDestroy.empty()) {
    progressed = false;
    auto list = std::move(s.pendingDestroy);
    s.pendingDestroy.clear();
    for (auto& p : list) {
      if (!p.object) continue;
      // With a due time of 12.5, a clock at 12.4999995 already counts, because the slack lifts it
      // to 12.5000005.
      if (Time::timeAsDouble + kTimeSlack >= p.due) {
        Object::DestroyImmediate(p.object.Get());
        progressed = true;
      } else {
        s.pendingDestroy.push_back(std::move(p));
      }
    }
  }
}

void Lifecycle::Clear() {
  Scope scope;
  auto& scene = SceneManager::GetActiveScene();
  // Objects made by OnDestroy are destroyed in the next round; a round limit ends a chain of them.
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds && !scene.roots_.empty(); ++round)
    for (GameObject* root : scene.GetRootGameObjects()) DestroyObjectNow(*root);
  if (!scene.roots_.empty())
    EngineLog::LogError("Engine reset: objects made while destroying keep making more; " +
                        std::to_string(scene.roots_.size()) + " left in the scene");
  auto& s = State();
  // Dropped after the destruction, so that entries its steps added go too.
  s.pendingDestroy.clear();
  s.pendingStart.clear();
  scene.name_ = "Main";
}

// Object's lifetime calls.

void Object::Destroy(Object* obj, float delay) {
  if (!obj || obj->IsDestroyed()) return;
  // Refused here, at the call, rather than later when the queue is run.
  if (auto* t = dynamic_cast<Transform*>(obj)) {
    Lifecycle::DestroyComponentNow(*t);  // refuses with its error
    return;
  }
  Lifecycle::ScheduleDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj))
    Lifecycle::DestroyObjectNow(*go);
  else if (auto* c = dynamic_cast<Component*>(obj))
    Lifecycle::DestroyComponentNow(*c);
  else if (auto* a = dynamic_cast<Asset*>(obj))
    a->DestroyAsset();
  else
    obj->MarkDestroyed();
}

void Object::DontDestroyOnLoad(Object* obj) {
  if (!obj || obj->IsDestroyed()) return;
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go)
    if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  if (!go) {
    EngineLog::LogWarning("DontDestroyOnLoad only works for scene objects and their components");
    return;
  }
  if (go->transform()->parent() || go->isDetached()) {
    EngineLog::LogWarning("DontDestroyOnLoad only works for root objects of the scene ('" + go->name + "' is not one)");
    return;
  }
  // Only sets a flag on the root; Clear destroys the object regardless.
  go->dontDestroyOnLoad_ = true;
}

Ref<GameObject> Object::Instantiate(const GameObject& original) { return Lifecycle::Instantiate(original, nullptr, true); }

Ref<GameObject> Object::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  return Lifecycle::Instantiate(original, parent, worldPositionStays);
}

void Lifecycle::CopyTree(const GameObject& src, GameObject& dst) {
  dst.activeSelf_ = src.activeSelf_;
  dst.layer = src.layer;
  dst.tag = src.tag;
  const Transform* st = src.transform_;
  Transform* dt = dst.transform_;
  // Written straight to the fields: the copy is not in the scene yet, so there is nobody to
  // notify.
  dt->localPosition_ = st->localPosition_;
  dt->localRotation_ = st->localRotation_;
  dt->localScale_ = st->localScale_;
  for (auto& c : src.components_) {
    // The new object already has its own Transform, whose values were copied above.
    if (c.get() == st || c->IsDestroyed()) continue;
    const Component& original = *c;
    const ComponentRegistry::Entry* entry = ComponentRegistry::Find(std::type_index(typeid(original)));
    if (!entry) {
      EngineLog::LogError("Instantiate '" + src.name + "': component type " + c->TypeName() +
                          " is not registered and is left out of the copy");
      continue;
    }
    std::unique_ptr<Component> copy = entry->create();
    // A type without a clone function keeps what create gave it, apart from the enabled switch and
    // the order set below.
    if (entry->clone) entry->clone(*c, *copy);
    copy->enabled_ = c->enabled_;
    copy->executionOrder_ = c->executionOrder_;
    dst.Attach(std::move(copy));  // dst is under a detached root: nothing wakes yet
  }
  for (auto& child : st->children_) {
    if (child->IsDestroyed()) continue;
    std::unique_ptr<GameObject> copy(new GameObject(child->name));
    copy->transform_->parent_ = dt;
    GameObject& ref = *copy;
    dt->children_.push_back(std::move(copy));
    CopyTree(*child, ref);
  }
}

Ref<GameObject> Lifecycle::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  if (original.IsDestroyed()) return {};
  if (parent && (parent->IsDestroyed() || parent->gameObject_->destroying_ || parent->gameObject_->isDetached())) {
    EngineLog::LogError("Instantiate '" + original.name + "': the parent is destroyed or not in the scene");
    return {};
  }
  Scope scope;
  std::unique_ptr<GameObject> root(new GameObject(original.name + "(Clone)"));
  // Keeps the copy asleep while it is being filled; Refresh below then wakes the finished tree.
  root->detached_ = true;
  CopyTree(original, *root);
  GameObject* raw = root.get();
  Transform* t = raw->transform_;
  Vector3 worldPos = original.transform_->position();
  Quaternion worldRot = original.transform_->rotation();
  Vector3 worldScale = original.transform_->lossyScale();
  root->detached_ = false;
  if (parent) {
    t->parent_ = parent;
    parent->children_.push_back(std::move(root));
    // Without this the copied local values apply under the new parent. With unrotated, unscaled
    // parents, an original at local x 2 under a parent at x 10 is at world x 12; copied under a
    // parent at x 5 it stays at 12 if the flag is set and lands at 7 if not.
    if (worldPositionStays) {
      t->SetPosition(worldPos);
      t->SetRotation(worldRot);
      t->SetLossyScale(worldScale);
    }
  } else {
    SceneManager::GetActiveScene().roots_.push_back(std::move(root));
    t->localPosition_ = worldPos;
    t->localRotation_ = worldRot;
  }
  Refresh(*raw);
  // Checked again because a step run by Refresh may have destroyed the parent. The Scope keeps
  // both pointers readable even then.
  if (parent && !parent->IsDestroyed()) parent->NotifyChildrenChanged();
  return Ref<GameObject>(raw);
}

}  // namespace Engine
