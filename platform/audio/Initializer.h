#pragma once
// The middleware's initialiser component: when it becomes active it starts the engine with its
// settings (set them before activating its object); late in every frame it advances the engine
// clock by the real frame time and hands out the end-of-event notices.
#include <memory>

#include "platform/audio/AudioInitSettings.h"
#include "platform/engine/Component.h"

namespace AudioEngine {

class Initializer : public Engine::Component {
 public:
  std::shared_ptr<AudioInitSettings> InitializationSettings;

 protected:
  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace AudioEngine
