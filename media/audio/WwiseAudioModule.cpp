/*
 * Adapts the audio module interface to the one shared WwiseManager. The module keeps no sound
 * state of its own, just a flag saying whether it put the click handlers on the UI button hooks.
 * Clicks therefore go from GButton's hooks to the static handlers and on to the manager, without
 * passing through a module object. Init must come first for clicks to sound.
 */
#include "media/audio/WwiseAudioModule.h"

#include <algorithm>
#include <bit>
#include <string>

#include "media/audio/WwiseDefine.h"
#include "media/audio/WwiseManager.h"
#include "platform/ui/GButton.h"

namespace Halvorn {

namespace {
WwiseManager& M() { return WwiseManager::Instance(); }
// Keeps the bits, so 0 still means refusal, but a large id turns negative: 0xFFFFFFFF becomes -1.
// Callers must test against 0, not for a positive number.
int32_t Signed(uint32_t playingId) { return std::bit_cast<int32_t>(playingId); }

using UIPackage::GButton;

// Whether a hook is `handler` itself: the handlers are plain functions.
template <class Handler>
auto Is(Handler handler) {
  // target() gives null when the hook holds another type, such as a lambda, so foreign hooks never
  // match and are left alone. The generic parameter lets one predicate serve both hook signatures.
  return [handler](const auto& hook) {
    const Handler* target = hook.template target<Handler>();
    return target && *target == handler;
  };
}

// Appends `handler` to `hooks` unless it is there already; true when appended.
template <class Hooks, class Handler>
bool AddOnce(Hooks& hooks, Handler handler) {
  if (std::ranges::any_of(hooks, Is(handler))) return false;
  hooks.push_back(handler);
  return true;
}
}  // namespace

WwiseAudioModule::~WwiseAudioModule() {
  // A module whose Init found the handlers already present did not install them, and so must not
  // remove them.
  if (!installedHandlers_) return;
  std::erase_if(GButton::playSoundByName, Is(&PlayButtonSE));
  std::erase_if(GButton::playDefaultSound, Is(&PlayButtonDefaultSE));
}

void WwiseAudioModule::Init(Engine::Transform* parent) {
  M().Init(parent);
  // Appended once: a second Init must not make each click play twice.
  installedHandlers_ |= AddOnce(GButton::playSoundByName, &PlayButtonSE);
  // With |= the call on the right always runs, so both hooks are handled, and a repeated Init,
  // where AddOnce returns false, cannot clear a flag set earlier.
  installedHandlers_ |= AddOnce(GButton::playDefaultSound, &PlayButtonDefaultSE);
}

void WwiseAudioModule::Reload() { M().InitCompoent(); }
void WwiseAudioModule::CleanAudios() { M().CleanWwise(); }
float WwiseAudioModule::MusicVolume() const { return M().MusicVolume(); }
void WwiseAudioModule::MusicVolume(float value) { M().MusicVolume(value); }
float WwiseAudioModule::SoundVolume() const { return M().SoundVolume(); }
void WwiseAudioModule::SoundVolume(float value) { M().SoundVolume(value); }
bool WwiseAudioModule::MusicMute() const { return M().MusicMute(); }
void WwiseAudioModule::MusicMute(bool value) { M().MusicMute(value); }
bool WwiseAudioModule::ClipMute() const { return M().SEMute(); }
void WwiseAudioModule::ClipMute(bool value) { M().SEMute(value); }
int32_t WwiseAudioModule::PlayMusic(const std::string& name) { return Signed(M().PlayMusic(name)); }
void WwiseAudioModule::PauseMusic() { M().PauseMusic(); }
void WwiseAudioModule::ResumeMusic() { M().ResumeMusic(); }
void WwiseAudioModule::StopMusic() { M().StopMusic(); }
int32_t WwiseAudioModule::PlayClip(const std::string& clipName) {
  // The last two arguments are looping and music reduction, both off for a plain clip; the debug
  // panel feeds its toggles into the same places.
  return Signed(M().PlaySESound(clipName, WwiseDefine::MIN_ORDER, true, false, false));
}
void WwiseAudioModule::StopClip(const std::string& eventName) { M().StopSEByEventName(eventName); }
void WwiseAudioModule::PauseClip(const std::string& eventName) { M().PauseSEByEventName(eventName); }
void WwiseAudioModule::ResumeClip(const std::string& eventName) { M().ResumeSEByEventName(eventName); }
void WwiseAudioModule::ResumeAll() { M().ResumeAll(); }
void WwiseAudioModule::PauseAll() { M().PauseAll(); }
void WwiseAudioModule::StopAllClip() { M().StopSESound(); }
void WwiseAudioModule::StopAll() { M().StopAll(); }
// The manager needs nothing from this module per frame.
void WwiseAudioModule::OnLateUpdate(float) {}
void WwiseAudioModule::SetDebugMode(bool value) { M().SetDebugMode(value); }
Engine::GameObject* WwiseAudioModule::ListenerMusic() const { return M().ListenerMusic(); }
Engine::GameObject* WwiseAudioModule::ListenerSE() const { return M().ListenerSE(); }

void WwiseAudioModule::PlayButtonSE(const std::string& eventName) {
  if (!eventName.empty()) M().PlaySESound(eventName, WwiseDefine::MIN_ORDER, true, false, false);
}

// Goes through PlayButtonSE, so a default click plays with the same settings as a named one.
void WwiseAudioModule::PlayButtonDefaultSE() { PlayButtonSE(WwiseManager::common_button()); }

}  // namespace Halvorn
