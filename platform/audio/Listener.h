#pragma once
// A listener on its scene object (which carries an Emitter): listener number `listenerId` of the
// emitters it is given, applied when it becomes enabled.
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/engine/Component.h"

namespace AudioEngine {

class Emitter;

class Listener : public Engine::Component {
 public:
  bool isDefaultListener = true;
  ListenerNumber listenerId = 0;

  void StartListeningToEmitter(Emitter* emitter);

 protected:
  void OnEnable() override;

 private:
  std::vector<GameObjectID> emitters_;
};

}  // namespace AudioEngine
