#pragma once
// Per-frame callback dispatchers for components that the engine does not call each frame
// themselves: LuaBehaviour::BehaviourMessages (used by the scene-configured Lua component
// LuaBehaviour::LuaBehaviour) and its twin ComponentMessages (global namespace, no
// once-per-second pool, nothing registers with it). Each is one component on a scene object of
// its own, made at the first registration ("BehaviourMessages" / "ComponentMessages"); the two
// share no state.
//
// A registration is (owner component, callback), appended to one pool; it cannot be removed.
// A pass over a pool runs, in registration order, every callback whose owner exists, is enabled
// and whose scene object is active by its own switch; entries registered during the pass run in
// the same pass. Entries whose owner is gone (also one destroyed by its own callback) are removed
// after the pass. A callback that throws is logged to the engine's error log and the pass goes
// on. A pool of more than 1000 entries logs "你的updata 加得太多！！！" on every pass (a warning
// threshold, not a limit). Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace LuaBehaviour {

// One registration pool: owners and callbacks in two parallel lists, in registration order.
// Entries stay where they are while callbacks append (a deque), so a running callback's own
// entry is never moved under it.
class MessagePool {
 public:
  using Action = std::function<void()>;

  void Add(Engine::Component* behaviour, Action action);
  int32_t Count() const { return static_cast<int32_t>(actions.size()); }
  // The owner or callback of an entry; none at or past the end.
  Engine::Component* GetBehaviour(int32_t index) const;
  const Action* GetAction(int32_t index) const;
  // Removes the entry, shifting the later ones down.
  void Remove(int32_t index);

  // One pass (see the file comment). `destroyed` is the caller's scratch list.
  void DoMessage(std::vector<int32_t>& destroyed);

  static constexpr int32_t kWarnCount = 1000;

 private:
  std::deque<Engine::Ref<Engine::Component>> behaviours;
  std::deque<Action> actions;
};

// What both dispatchers have: the per-frame, fixed-step, late and GUI pools. Self names its scene
// object with kObjectName.
template <class Self>
class MessageDispatcher : public Engine::Component {
 public:
  using ActionPools = MessagePool;

  // The dispatcher, made (with its scene object) when there is none or it has been destroyed.
  static Self& Instant() {
    if (!instant) instant = Engine::GameObject::Create(Self::kObjectName)->template AddComponent<Self>();
    return *instant;
  }

  static void AddUpdate(Engine::Component* mb, ActionPools::Action action) { Instant().updateAction.Add(mb, std::move(action)); }
  static void AddFixedUpdate(Engine::Component* mb, ActionPools::Action action) {
    Instant().fixedUpdateAction.Add(mb, std::move(action));
  }
  static void AddLateUpdate(Engine::Component* mb, ActionPools::Action action) {
    Instant().lateUpdateAction.Add(mb, std::move(action));
  }
  static void AddOnGUI(Engine::Component* mb, ActionPools::Action action) { Instant().onGUIAction.Add(mb, std::move(action)); }

  void DoMessage(ActionPools& Actions) { Actions.DoMessage(destroyed); }

  ActionPools updateAction;
  ActionPools fixedUpdateAction;
  ActionPools lateUpdateAction;
  ActionPools onGUIAction;

 protected:
  void Update() override { DoMessage(updateAction); }
  void FixedUpdate() override { DoMessage(fixedUpdateAction); }
  void LateUpdate() override { DoMessage(lateUpdateAction); }
  void OnGUI() override { DoMessage(onGUIAction); }

 private:
  static inline Engine::Ref<Self> instant;
  std::vector<int32_t> destroyed;
};

class BehaviourMessages final : public MessageDispatcher<BehaviourMessages> {
 public:
  static constexpr const char* kObjectName = "BehaviourMessages";

  // Runs in the per-frame phase of each frame in which the whole seconds of game time grew.
  static void AddSecondUpdate(Engine::Component* mb, ActionPools::Action action) {
    Instant().secondUpdateAction.Add(mb, std::move(action));
  }

  ActionPools secondUpdateAction;
  int32_t _t = 0;  // whole seconds of game time at the last once-per-second pass

 protected:
  void Update() override;
};

}  // namespace LuaBehaviour

class ComponentMessages final : public LuaBehaviour::MessageDispatcher<ComponentMessages> {
 public:
  static constexpr const char* kObjectName = "ComponentMessages";
};
