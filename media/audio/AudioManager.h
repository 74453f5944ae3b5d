#pragma once
// The scene component through which the app core and Lua reach sound. It holds one audio module
// and forwards every call to it. The app core calls Init once in its delayed start-up, and
// CleanAudios twice then Reload during a restart. Refusals come back as a playing id of 0.
#include <cstdint>
#include <memory>
#include <string>

#include "media/audio/IAudioModule.h"
#include "platform/engine/Component.h"

namespace Halvorn {

class AudioManager : public Engine::Component {
 public:
  // The instance, stored when the component is made; null before.
  static inline AudioManager* audioManager = nullptr;
  // Lua may read and write it; nothing here reads it.
  static inline bool UseFmod = false;
  static AudioManager* getInstance() { return audioManager; }

  AudioManager();
  ~AudioManager() override;

  void Init();
  // Replaces the sound backend (another middleware, a test's recorder).
  void SetAudioModule(std::unique_ptr<IAudioModule> module) { _audioModule = std::move(module); }
  void Reload() { _audioModule->Reload(); }
  void CleanAudios() { _audioModule->CleanAudios(); }
  float MusicVolume() const { return _audioModule->MusicVolume(); }
  void MusicVolume(float value) { _audioModule->MusicVolume(value); }
  float SoundVolume() const { return _audioModule->SoundVolume(); }
  void SoundVolume(float value) { _audioModule->SoundVolume(value); }
  bool MusicMute() const { return _audioModule->MusicMute(); }
  void MusicMute(bool value) { _audioModule->MusicMute(value); }
  bool ClipMute() const { return _audioModule->ClipMute(); }
  void ClipMute(bool value) { _audioModule->ClipMute(value); }
  int32_t PlayMusic(const std::string& name) { return _audioModule->PlayMusic(name); }
  void PauseMusic() { _audioModule->PauseMusic(); }
  void ResumeMusic() { _audioModule->ResumeMusic(); }
  void StopMusic() { _audioModule->StopMusic(); }
  int32_t PlayClip(const std::string& clipName) { return _audioModule->PlayClip(clipName); }
  void StopSEByEventName(const std::string& eventName) { _audioModule->StopClip(eventName); }
  void PauseSEByEventName(const std::string& eventName) { _audioModule->PauseClip(eventName); }
  void ResumeSEByEventName(const std::string& eventName) { _audioModule->ResumeClip(eventName); }
  void ResumeAll() { _audioModule->ResumeAll(); }
  void PauseAll() { _audioModule->PauseAll(); }
  void StopSE() { _audioModule->StopAllClip(); }
  void StopAll() { _audioModule->StopAll(); }
  void SetDebugMode(bool value) { _audioModule->SetDebugMode(value); }

 private:
  std::unique_ptr<IAudioModule> _audioModule;
};

}  // namespace Halvorn
