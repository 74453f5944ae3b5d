#pragma once
// What the audio facade forwards to: one sound backend.
#include <cstdint>
#include <string>

namespace Engine {
class Transform;
}

namespace Halvorn {

class IAudioModule {
 public:
  virtual ~IAudioModule() = default;

  // Builds the sound root under `parent`.
  virtual void Init(Engine::Transform* parent) = 0;
  virtual void Reload() = 0;
  virtual void CleanAudios() = 0;
  virtual float MusicVolume() const = 0;  // 0..100
  virtual void MusicVolume(float value) = 0;
  virtual float SoundVolume() const = 0;
  virtual void SoundVolume(float value) = 0;
  virtual bool MusicMute() const = 0;
  virtual void MusicMute(bool value) = 0;
  virtual bool ClipMute() const = 0;  // effects
  virtual void ClipMute(bool value) = 0;
  // The playing id (its bits as a signed number), 0 on refusal.
  virtual int32_t PlayMusic(const std::string& name) = 0;
  virtual void PauseMusic() = 0;
  virtual void ResumeMusic() = 0;
  virtual void StopMusic() = 0;
  virtual int32_t PlayClip(const std::string& clipName) = 0;
  virtual void StopClip(const std::string& eventName) = 0;
  virtual void PauseClip(const std::string& eventName) = 0;
  virtual void ResumeClip(const std::string& eventName) = 0;
  virtual void ResumeAll() = 0;
  virtual void PauseAll() = 0;
  virtual void StopAllClip() = 0;
  virtual void StopAll() = 0;
  virtual void OnLateUpdate(float elapsedSeconds) = 0;
  virtual void SetDebugMode(bool value) = 0;
};

}  // namespace Halvorn
