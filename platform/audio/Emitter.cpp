/*
 * Ties a scene object's life to the engine: its instance id is the key for registering and
 * unregistering, and a null object maps to kNoGameObject.
 */
#include "platform/audio/Emitter.h"

#include "platform/audio/SoundEngine.h"
#include "platform/engine/GameObject.h"

namespace AudioEngine {

GameObjectID Emitter::IdOf(const Engine::GameObject* gameObject) {
  return gameObject ? static_cast<GameObjectID>(gameObject->GetInstanceID()) : kNoGameObject;
}

GameObjectID Emitter::id() const { return IdOf(gameObject()); }

void Emitter::Awake() { Current().RegisterGameObj(id(), gameObject()->name); }

void Emitter::OnDestroy() { Current().UnregisterGameObj(id()); }

}  // namespace AudioEngine
