/*
 * Starts the current engine from the first platform entry, then drives its clock and its notices
 * every frame.
 */
#include "platform/audio/Initializer.h"

#include "platform/audio/SoundEngine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Time.h"

namespace AudioEngine {

void Initializer::OnEnable() {
  ISoundEngine& engine = Current();
  // A running engine keeps its settings, so enabling again changes nothing.
  if (engine.IsInitialized()) return;
  InitSettings settings;
  if (InitializationSettings && !InitializationSettings->platformNames.empty()) {
    settings.platform = InitializationSettings->platformNames.front();
    if (!InitializationSettings->platformSettings.empty() && InitializationSettings->platformSettings.front())
      settings.packagedBankPath = InitializationSettings->platformSettings.front()->packagedBankPath;
  }
  const Result result = engine.Init(settings);
  if (result != Result::Success)
    Engine::EngineLog::LogError(std::string("audio engine did not start: ") + ResultName(result));
}

void Initializer::LateUpdate() {
  ISoundEngine& engine = Current();
  // Update comes first, so that plays ending in this frame have their notices handed out in the
  // same frame.
  engine.Update(Engine::Time::unscaledDeltaTime);
  engine.ProcessCallbacks();
}

}  // namespace AudioEngine
