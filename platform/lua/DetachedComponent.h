#pragma once
// What a component's Lua constructor makes: a component of T on a new scene object outside every
// scene (GameObject::CreateDetached), as constructing a component outside the engine gives.
// Lua owns both: they live while Lua holds the component and go with its last reference. No
// lifecycle step, frame step or routine ever runs on them, since the object is never active.
// Timed calls would run, and could outlive Lua's last reference: members that schedule them
// refuse on such a component. For Class<T>::Constructor:
//   Lua::Class<Main>("Halvorn.Main").Constructor(&Lua::NewDetachedComponent<Main>);
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/lua/Stack.h"

namespace Lua {

template <class T>
Pushed NewDetachedComponent(lua_State* L) {
  std::shared_ptr<Engine::GameObject> go(Engine::GameObject::CreateDetached(Stack<T>::Name()));
  T* component = go->AddComponent<T>().Get();
  detail::PushPointer(L, component, std::shared_ptr<void>(go, component));
  return {1};
}

}  // namespace Lua
