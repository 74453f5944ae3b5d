#pragma once
// The default initialisation settings, a data asset ("AudioInitSettings"): two parallel lists,
// platform names and one platform-settings object per name. The initialiser starts the engine
// with the first entry; the game fills the lists for the running platform before that.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioPlatformSettings.h"
#include "platform/engine/DataAsset.h"

namespace AudioEngine {

class AudioInitSettings : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(AudioInitSettings, Engine::DataAsset)

 public:
  std::vector<std::string> platformNames;
  std::vector<std::shared_ptr<AudioPlatformSettings>> platformSettings;

  // Registers both settings types with the asset reader (once is enough; repeats are harmless).
  static void RegisterTypes();
};

}  // namespace AudioEngine
