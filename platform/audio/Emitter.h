#pragma once
// Makes its scene object a game object of the audio engine (registered when it wakes, under the
// object's instance id; unregistered when destroyed).
#include "platform/audio/AudioTypes.h"
#include "platform/engine/Component.h"

namespace AudioEngine {

class Emitter : public Engine::Component {
 public:
  // Whether reverb zones affect what it plays; kept, not simulated.
  bool isEnvironmentAware = true;

  GameObjectID id() const;
  static GameObjectID IdOf(const Engine::GameObject* gameObject);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace AudioEngine
