/*
 * Ties the static pointer to the component's lifetime and gives each new component a Wwise module.
 */
#include "media/audio/AudioManager.h"

#include "media/audio/WwiseAudioModule.h"

namespace Halvorn {

AudioManager::AudioManager() : _audioModule(std::make_unique<WwiseAudioModule>()) { audioManager = this; }

AudioManager::~AudioManager() {
  // A component made later may have taken over the pointer, which must then stay.
  if (audioManager == this) audioManager = nullptr;
}

void AudioManager::Init() { _audioModule->Init(transform()); }

}  // namespace Halvorn
