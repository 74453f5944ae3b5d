#include "luaenv/BehaviourMessages.h"

#include <cmath>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/lua/Error.h"

namespace LuaBehaviour {

namespace {

// Owner exists, is enabled, and its scene object is switched on by its own flag. A live component's
// object is live too: destruction marks the components before their object.
bool Live(const Engine::Component* c) { return c && c->enabled() && c->gameObject() && c->gameObject()->activeSelf(); }

// `owner` may have been destroyed by the failing callback itself.
void Report(const Engine::Ref<Engine::Component>& owner, const char* what, const std::string& traceback) {
  const std::string on = owner && owner->gameObject() ? owner->gameObject()->name : std::string();
  Engine::EngineLog::Write(Engine::LogType::Error, "A per-frame callback of '" + on + "' failed: " + what, traceback);
}

}  // namespace

void MessagePool::Add(Engine::Component* behaviour, Action action) {
  behaviours.emplace_back(behaviour);
  actions.push_back(std::move(action));
}

Engine::Component* MessagePool::GetBehaviour(int32_t index) const {
  return index >= 0 && index < Count() ? behaviours[size_t(index)].Get() : nullptr;
}

const MessagePool::Action* MessagePool::GetAction(int32_t index) const {
  return index >= 0 && index < Count() ? &actions[size_t(index)] : nullptr;
}

void MessagePool::Remove(int32_t index) {
  if (index < 0 || index >= Count()) return;
  behaviours.erase(behaviours.begin() + index);
  actions.erase(actions.begin() + index);
}

void MessagePool::DoMessage(std::vector<int32_t>& destroyed) {
  if (Count() > kWarnCount) Engine::EngineLog::LogError("你的updata 加得太多！！！");
  destroyed.clear();
  // The count is read at every step: entries added by a callback run in this pass.
  for (int32_t i = 0; i < Count(); ++i) {
    const Engine::Ref<Engine::Component>& owner = behaviours[size_t(i)];
    if (Live(owner.Get()) && actions[size_t(i)]) {
      try {
        actions[size_t(i)]();
      } catch (const Lua::Error& e) {
        Report(owner, e.Message().c_str(), e.Traceback());
      } catch (const std::exception& e) {
        Report(owner, e.what(), {});
      }
    }
    // Looked at after the callback, so an owner it destroyed at once counts as gone.
    if (!owner) destroyed.push_back(i);
  }
  for (auto it = destroyed.rbegin(); it != destroyed.rend(); ++it) Remove(*it);
  destroyed.clear();
}

void BehaviourMessages::Update() {
  DoMessage(updateAction);
  const auto s = static_cast<int32_t>(std::trunc(Engine::Time::time));
  if (s > _t) {
    _t = s;
    DoMessage(secondUpdateAction);
  }
}

}  // namespace LuaBehaviour
