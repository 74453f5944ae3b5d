#pragma once
// The audio module over the middleware manager: every call goes to WwiseManager::Instance().
// Init also installs the UI button-sound handlers on the button's hooks, once; the module that
// installed them takes them off when it goes.
#include "media/audio/IAudioModule.h"

namespace Engine {
class GameObject;
}

namespace Halvorn {

class WwiseAudioModule : public IAudioModule {
 public:
  ~WwiseAudioModule() override;
  void Init(Engine::Transform* parent) override;
  void Reload() override;
  void CleanAudios() override;
  float MusicVolume() const override;
  void MusicVolume(float value) override;
  float SoundVolume() const override;
  void SoundVolume(float value) override;
  bool MusicMute() const override;
  void MusicMute(bool value) override;
  bool ClipMute() const override;
  void ClipMute(bool value) override;
  int32_t PlayMusic(const std::string& name) override;
  void PauseMusic() override;
  void ResumeMusic() override;
  void StopMusic() override;
  int32_t PlayClip(const std::string& clipName) override;
  void StopClip(const std::string& eventName) override;
  void PauseClip(const std::string& eventName) override;
  void ResumeClip(const std::string& eventName) override;
  void ResumeAll() override;
  void PauseAll() override;
  void StopAllClip() override;
  void StopAll() override;
  void OnLateUpdate(float elapsedSeconds) override;
  void SetDebugMode(bool value) override;

  Engine::GameObject* ListenerMusic() const;
  Engine::GameObject* ListenerSE() const;

  // The button-sound handlers: a named sound, and the default "ui_click_common". Static (they
  // reach the manager, not the module), so an installed handler never outlives what it calls.
  static void PlayButtonSE(const std::string& eventName);
  static void PlayButtonDefaultSE();

 private:
  bool installedHandlers_ = false;
};

}  // namespace Halvorn
