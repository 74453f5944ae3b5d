/*
 * Makes the settings list and its per-platform entries known to the asset reader together.
 */
#include "platform/audio/AudioInitSettings.h"

namespace AudioEngine {

void AudioInitSettings::RegisterTypes() {
  Engine::DataAsset::RegisterType<AudioInitSettings>();
  Engine::DataAsset::RegisterType<AudioPlatformSettings>();
}

}  // namespace AudioEngine
