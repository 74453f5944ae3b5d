#pragma once
// The one object that talks to the audio middleware. It starts the middleware with the running
// platform's settings, makes the root "Wwise Global" and the two listener objects (music and
// effects), loads banks on demand and posts events by name through the soundbank information.
// On top of posting it keeps one current music, effects with a priority order (lower wins) and
// optional exclusivity, effects repeated a fixed number of times, and effects that lower the
// music while they play. Mute and volume go through events and game parameters of the sound
// project. Diagnostics ("[wwise] ...") reach the engine's error log only in debug mode.
//
// Lifecycle: Init once per run; a restart runs CleanWwise (harmless twice) then InitCompoent.
// Main thread only: end-of-event notices arrive from the middleware's callback step.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/Sound_Params.h"
#include "media/audio/WwiseLoader.h"
#include "platform/audio/AudioTypes.h"
#include "platform/engine/GameObject.h"

namespace Engine {
class Transform;
}

namespace Halvorn {

class WwiseManager {
 public:
  static WwiseManager& Instance();
  // Drops the instance; the next Instance makes a fresh one (tests, shutdown).
  static void DestroyInstance();
  WwiseManager();

  bool Initialized() const { return _initialized; }
  Engine::GameObject* ListenerMusic() const { return _listenerMusic.Get(); }
  Engine::GameObject* ListenerSE() const { return _listenerSE.Get(); }
  Engine::GameObject* WwiseGlobal() const { return _wwiseGlobal.Get(); }
  bool MusicMute() const { return _musicMute; }
  void MusicMute(bool value);
  bool SEMute() const { return _seMute; }
  void SEMute(bool value);
  float MusicVolume() const { return _musicVolume; }
  void MusicVolume(float value);  // clamped to 0..100
  float SoundVolume() const { return _soundVolume; }
  void SoundVolume(float value);
  static const std::string& common_button();

  void Init(Engine::Transform* root);
  void InitCompoent();
  void InitBanks();

  // The playing id, or 0 when refused; the same music already playing is refused and goes on.
  uint32_t PlayMusic(const std::string& eventName);
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();
  void ReduceMusicSound(float factor);
  void RecoverMusicSound();
  void PlayDefaultBgm();

  uint32_t PlaySESound(const std::string& eventName);
  uint32_t PlaySESound(const std::string& eventName, int32_t order, bool exclusive, bool repeat, bool reduceMusic);
  void StopSEByEventName(const std::string& eventName);
  void PauseSEByEventName(const std::string& eventName);
  void ResumeSEByEventName(const std::string& eventName);
  void StopSESound();
  void StopAll();
  void PauseAll();
  void ResumeAll();

  bool LoadSoundBank(const std::string& bankName) { return _loader.LoadBank(bankName); }
  bool IsBankLoaded(const std::string& bankName) const { return _loader.IsBankLoaded(bankName); }
  void UnloadSoundBank(const std::string& bankName) { _loader.UnloadBank(bankName); }
  std::string GetRequiredBank(const std::string& eventName);
  std::string GetExtraSoundBanksPath() const;
  std::vector<std::string> GetExtraSoundBanks() const { return _loader.GetBankList(); }
  void ClearBanks();

  bool SetSwitch(const std::string& group, const std::string& switchName);
  bool SetState(const std::string& group, const std::string& state);
  bool SetRTPCValue(const std::string& name, float value, Engine::GameObject* gameObject);

  uint32_t PostEvent(const std::string& eventName, Engine::GameObject* gameObject);
  uint32_t PostEvent(const std::string& eventName, Engine::GameObject* gameObject, uint32_t flags,
                     AudioEngine::EventCallback callback, uint64_t cookie);

  void SetDebugMode(bool value);
  bool DebugMode() const { return _debugLog; }
  void DebugLog(const std::string& text) const;
  void DisplayInfos() const { _loader.DisplayInfos(); }
  void DisplayBanks() const { _loader.DisplayBanks(); }
  void CleanWwise();

  WwiseLoader& Loader() { return _loader; }
  const Music_Params& PlayingMusic() const { return _playingMusic; }
  const std::map<uint64_t, SE_Params>& PlayingSE() const { return _playingSE; }
  int32_t OldOrder() const { return _oldOrder; }

 private:
  uint32_t PlaySE(const std::string& eventName, int32_t repeatTime, bool reduceMusic);
  void OnSECallback(uint64_t cookie, AudioEngine::CallbackType type);
  void OnMusicCallback(AudioEngine::CallbackType type, const AudioEngine::CallbackInfo& info);
  // Drops the effect records `match` selects; the music comes back when the last reducing one goes.
  template <class Match>
  void DropSE(Match match);
  void RecoverWhenNoReducer();
  Engine::Ref<Engine::GameObject> MakeListener(const std::string& name, int32_t number);

  std::string _platform;
  WwiseLoader _loader;
  Engine::Ref<Engine::GameObject> _wwiseGlobal;
  bool _debugLog = false;
  Engine::Ref<Engine::GameObject> _listenerMusic;
  Engine::Ref<Engine::GameObject> _listenerSE;
  bool _musicMute = false;
  bool _seMute = false;
  float _musicVolume = 100.f;
  float _soundVolume = 100.f;
  bool _initialized = false;
  Music_Params _playingMusic;
  std::map<uint64_t, SE_Params> _playingSE;  // by effect id, oldest first
  int32_t _oldOrder = 1000;
  uint64_t _SEUid = 1;
};

}  // namespace Halvorn
