/*
 * Plays music and sound effects by event name on top of the loader and the audio engine. Init
 * starts the middleware and builds two listener objects, one carrying the music and one the
 * effects, so each side can be stopped and set on its own. Playing goes through PostEvent, which
 * finds the event, loads its bank and posts its id; the engine's end callbacks then update the
 * record of the current music or the map of running effects. While effects that lower the music
 * are in that map, its volume stays reduced. CleanWwise undoes all but the middleware object, and
 * Init can follow it.
 */
#include "media/audio/WwiseManager.h"

#include "media/audio/WwiseDefine.h"
#include "platform/audio/Emitter.h"
#include "platform/audio/Initializer.h"
#include "platform/audio/Listener.h"
#include "platform/audio/SoundEngine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Transform.h"
#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

namespace {

std::unique_ptr<WwiseManager> m_Instance;

AudioEngine::GameObjectID IdOf(const Engine::GameObject* gameObject) { return AudioEngine::Emitter::IdOf(gameObject); }

float ClampVolume(float v) {
  // Written as a negated comparison because every comparison with NaN is false. Examples: -5 gives
  // 0, 150 gives 100.
  if (!(v >= 0.f)) return 0.f;  // NaN too
  return v > WwiseDefine::VOL_MAX ? WwiseDefine::VOL_MAX : v;
}

}  // namespace

WwiseManager& WwiseManager::Instance() {
  // Built at the first use and without a lock, so calls are expected from one thread.
  if (!m_Instance) m_Instance = std::make_unique<WwiseManager>();
  return *m_Instance;
}

// References from Instance are invalid afterwards; the next Instance call builds a new manager
// that needs its own Init.
void WwiseManager::DestroyInstance() { m_Instance.reset(); }

WwiseManager::WwiseManager() : _platform(KResourceModule::GetBuildPlatformName()) {}

const std::string& WwiseManager::common_button() { return WwiseDefine::common_button; }

void WwiseManager::DebugLog(const std::string& text) const {
  // Written at error level although it only speaks in debug mode. The text is composed by the
  // caller either way, which is why PostEvent tests the flag itself before building its message.
  if (_debugLog) Engine::EngineLog::LogError(text);
}

void WwiseManager::SetDebugMode(bool value) {
  _debugLog = value;
  Engine::EngineLog::LogError(std::string("[wwise] DebugMode:") + (value ? "True" : "False"));
}

void WwiseManager::Init(Engine::Transform* root) {
  if (_initialized) return;
  if (_wwiseGlobal) {
    // The middleware is already up: after a clean-up only the components come back.
    InitCompoent();
    return;
  }
  // The settings come first: if they fail, no object has been created yet and Init can simply be
  // called again.
  auto settings = _loader.LoadSettings(_platform);
  if (!settings) {
    DebugLog("[wwise] Wwise init failed.");
    return;
  }
  _wwiseGlobal = Engine::GameObject::Create("Wwise Global");
  // Kept inactive while it is put together, so that activation finds the initializer with its
  // settings already in place.
  _wwiseGlobal->SetActive(false);
  if (root) _wwiseGlobal->transform()->SetParent(root, false);
  auto initializer = _wwiseGlobal->AddComponent<AudioEngine::Initializer>();
  initializer->InitializationSettings = std::move(settings);
  _wwiseGlobal->SetActive(true);
  InitCompoent();
}

// Gives one object both an emitter and a listener and connects them, so sounds posted on the
// object are heard by its own listener. It is not made a default listener, which keeps music and
// effects apart. As in Init, the object is activated only when complete, and it hangs below the
// middleware's object, which must exist.
Engine::Ref<Engine::GameObject> WwiseManager::MakeListener(const std::string& name, int32_t number) {
  auto object = Engine::GameObject::Create(name);
  object->SetActive(false);
  object->transform()->SetParent(_wwiseGlobal->transform(), false);
  auto emitter = object->AddComponent<AudioEngine::Emitter>();
  emitter->isEnvironmentAware = false;
  auto listener = object->AddComponent<AudioEngine::Listener>();
  listener->isDefaultListener = false;
  listener->listenerId = number;
  listener->StartListeningToEmitter(emitter.Get());
  object->SetActive(true);
  return object;
}

void WwiseManager::InitCompoent() {
  // Listeners are children of this object, so nothing can be built before Init has created it.
  if (!_wwiseGlobal) {
    Engine::EngineLog::LogError("[wwise] Reload without a started middleware: no \"Wwise Global\".");
    return;
  }
  if (_listenerMusic || _listenerSE) CleanWwise();  // never two pairs of listeners
  _listenerMusic = MakeListener("listenerMusic", 1);
  _listenerSE = MakeListener("listenerSE", 2);
  InitBanks();
  // Set whatever the outcome of InitBanks. If the information file was missing, later calls fail
  // at the name lookup instead of at the initialised check.
  _initialized = true;
}

// The order matters. Clearing comes first because it would also drop whatever the later steps
// load; the search folders must be known before a bank is looked for; and the Init bank has to be
// loaded before any other bank. The information comes last and refills the tables.
void WwiseManager::InitBanks() {
  _loader.ClearBanks();
  _loader.SetSearchPath(_platform);
  _loader.LoadInitBank();
  _loader.LoadSoundbanksInfo();
}

uint32_t WwiseManager::PostEvent(const std::string& eventName, Engine::GameObject* gameObject) {
  return PostEvent(eventName, gameObject, AudioEngine::EndOfEvent, nullptr, 0);
}

uint32_t WwiseManager::PostEvent(const std::string& eventName, Engine::GameObject* gameObject, uint32_t flags,
                                 AudioEngine::EventCallback callback, uint64_t cookie) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return 0;
  }
  const Sound_Event* event = _loader.GetEvent(eventName);
  if (!event) {
    DebugLog("[wwise] event not exist: " + eventName);
    return 0;
  }
  // After the first post of an event from this bank this is only a lookup. Each failure in this
  // method returns 0, which callers read as "nothing is playing".
  if (!_loader.LoadBank(event->BankName)) {
    DebugLog("[wwise] Soundbank load failed.");
    return 0;
  }
  if (_debugLog) DebugLog("[wwise] PostEvent: " + eventName);
  return AudioEngine::Current().PostEvent(event->Id, IdOf(gameObject), flags, std::move(callback), cookie);
}

uint32_t WwiseManager::PlayMusic(const std::string& eventName) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return 0;
  }
  if (!_listenerMusic) {
    DebugLog("[wwise] _listenerMusic not initialized.");
    return 0;
  }
  // Asking for the music that is already running does not restart it. The 0 returned here
  // therefore does not mean an error.
  if (_playingMusic.IsPlaying() && _playingMusic.EventName == eventName) {
    DebugLog("[wwise] " + eventName + " is playing.");
    return 0;
  }
  // The new music is posted before the old one is stopped, so a failed post leaves the old one
  // playing and its record untouched.
  const uint32_t id = PostEvent(eventName, _listenerMusic.Get(), AudioEngine::EndOfEvent,
                                [this](uint64_t, AudioEngine::CallbackType type, const AudioEngine::CallbackInfo& info) {
                                  OnMusicCallback(type, info);
                                },
                                0);
  if (id == 0) {
    DebugLog("[wwise] Play music faild: " + eventName);
    return 0;
  }
  if (_playingMusic.PlayingId != 0) AudioEngine::Current().StopPlayingID(_playingMusic.PlayingId);
  _playingMusic.Init(eventName);
  _playingMusic.SetPlayingId(id);
  return id;
}

// The id comparison matters when music changes: if 7 was replaced by 9, a late end of 7 must not
// mark 9 as finished.
void WwiseManager::OnMusicCallback(AudioEngine::CallbackType type, const AudioEngine::CallbackInfo& info) {
  // A music that ended by itself no longer blocks playing it again; its name stays current.
  if (type == AudioEngine::CallbackType::EndOfEvent && info.playingID == _playingMusic.PlayingId)
    _playingMusic.SetPlayingId(0);
}

void WwiseManager::PauseMusic() {
  // The record is left as it is, so paused music still counts as the current one and PlayMusic
  // with the same name is refused.
  if (_playingMusic.IsPlaying())
    AudioEngine::Current().ExecuteActionOnPlayingID(AudioEngine::ActionOnEvent::Pause, _playingMusic.PlayingId);
}

void WwiseManager::ResumeMusic() {
  if (_playingMusic.IsPlaying())
    AudioEngine::Current().ExecuteActionOnPlayingID(AudioEngine::ActionOnEvent::Resume, _playingMusic.PlayingId);
}

void WwiseManager::StopMusic() {
  // Acts on the whole listener object, so everything posted on it stops, not just the current
  // playing id. Reset then clears the record.
  if (_listenerMusic) AudioEngine::Current().StopAll(IdOf(_listenerMusic.Get()));
  _playingMusic.Reset();
}

void WwiseManager::ReduceMusicSound(float factor) {
  // _musicVolume itself is not changed, so reductions do not pile up and the full value can be
  // restored: 80 with factor 0.4 sends 32, however many effects ask for it.
  SetRTPCValue(WwiseDefine::musicVolume, ClampVolume(_musicVolume * factor), _listenerMusic.Get());
}

void WwiseManager::RecoverMusicSound() { SetRTPCValue(WwiseDefine::musicVolume, _musicVolume, _listenerMusic.Get()); }

void WwiseManager::PlayDefaultBgm() {
  // The switch is set before the event is posted, so the music starts with the chosen variant. The
  // result is not checked; the music is started in either case.
  SetSwitch(WwiseDefine::default_bgm_group, WwiseDefine::default_bgm_switch);
  PlayMusic(WwiseDefine::default_bgm);
}

uint32_t WwiseManager::PlaySESound(const std::string& eventName) {
  // Runs as exclusive with the weakest priority, 1000. It cuts off nothing whose order is 1000 or
  // lower, and it sets the remembered order to 1000.
  return PlaySESound(eventName, WwiseDefine::MIN_ORDER, true, false, false);
}

uint32_t WwiseManager::PlaySESound(const std::string& eventName, int32_t order, bool exclusive, bool repeat,
                                   bool reduceMusic) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return 0;
  }
  if (!_listenerSE) {
    DebugLog("[wwise] _listenerSE not initialized.");
    return 0;
  }
  if (_seMute) {
    DebugLog("[wwise] SEMute.");
    return 0;
  }
  // Done ahead of the priority step, so an unknown event or a failing bank does not silence the
  // effects already running.
  if (!_loader.LoadSound(eventName)) {
    DebugLog("[wwise] Soundbank load failed.");
    return 0;
  }
  if (exclusive) {
    // A lower number wins: with 10 remembered, order 5 stops all effects, while order 20 plays
    // beside them. In both cases the new order is remembered for the next exclusive call.
    if (order < _oldOrder) StopSESound();
    _oldOrder = order;
  }
  return PlaySE(eventName, repeat ? WwiseDefine::SE_REPEAT_MAX : 0, reduceMusic);
}

uint32_t WwiseManager::PlaySE(const std::string& eventName, int32_t repeatTime, bool reduceMusic) {
  // Serves as the callback's cookie, because the playing id is known only once PostEvent has
  // returned.
  const uint64_t guid = _SEUid++;
  const uint32_t id = PostEvent(eventName, _listenerSE.Get(), AudioEngine::EndOfEvent,
                                [this](uint64_t cookie, AudioEngine::CallbackType type, const AudioEngine::CallbackInfo&) {
                                  OnSECallback(cookie, type);
                                },
                                guid);
  if (id == 0) {
    DebugLog("[wwise] Play SE faild: " + eventName);
    return 0;
  }
  // Stored only after a successful post, so a failed one leaves no record behind and does not
  // lower the music.
  SE_Params& record = _playingSE[guid];
  record.Init(guid, eventName, repeatTime, reduceMusic);
  record.SetPlayingId(id);
  if (reduceMusic) ReduceMusicSound(WwiseDefine::MUSIC_REDUCE_PERCENT);
  return id;
}

void WwiseManager::OnSECallback(uint64_t cookie, AudioEngine::CallbackType type) {
  if (type != AudioEngine::CallbackType::EndOfEvent) return;
  auto it = _playingSE.find(cookie);
  if (it == _playingSE.end()) return;  // stopped: its record is gone
  // Copied before the erase, since the values are still needed and PlaySE below adds to the same
  // map.
  const SE_Params ended = it->second;
  _playingSE.erase(it);
  // Each repeat is a new post with a new guid and a counter one lower, 10, 9, 8 and so on. It runs
  // before the volume check so that a repeating reducer is back in the map and the music does not
  // jump up between repeats.
  if (ended.IsValid() && ended.IsRepeat()) PlaySE(ended.EventName, ended.RepeatTime - 1, ended.IsReduceMusic);
  if (ended.IsReduceMusic) RecoverWhenNoReducer();
}

void WwiseManager::RecoverWhenNoReducer() {
  // With two reducers running, the end of the first changes nothing; the volume returns with the
  // last.
  for (const auto& [guid, se] : _playingSE)
    if (se.IsReduceMusic) return;
  RecoverMusicSound();
}

// Removes the records that `match` accepts. The predicate may act on a record as well, as
// StopSEByEventName does. The volume check waits until the loop is over, when the map holds only
// the remaining effects, and is skipped if no reducer was removed.
template <class Match>
void WwiseManager::DropSE(Match match) {
  bool reducerGone = false;
  for (auto it = _playingSE.begin(); it != _playingSE.end();) {
    if (match(it->second)) {
      reducerGone |= it->second.IsReduceMusic;
      it = _playingSE.erase(it);
    } else {
      ++it;
    }
  }
  if (reducerGone) RecoverWhenNoReducer();
}

void WwiseManager::StopSEByEventName(const std::string& eventName) {
  DropSE([&](const SE_Params& se) {
    if (se.EventName != eventName || !se.IsPlaying()) return false;
    // Stopped and dropped together: an end callback that arrives later finds no record, so a
    // stopped effect is not repeated.
    AudioEngine::Current().ExecuteActionOnPlayingID(AudioEngine::ActionOnEvent::Stop, se.PlayingId);
    return true;
  });
}

void WwiseManager::PauseSEByEventName(const std::string& eventName) {
  // Touches each running effect of this name. The records stay, so ResumeSEByEventName can find
  // the same playing ids.
  for (const auto& [guid, se] : _playingSE)
    if (se.EventName == eventName && se.IsPlaying())
      AudioEngine::Current().ExecuteActionOnPlayingID(AudioEngine::ActionOnEvent::Pause, se.PlayingId);
}

void WwiseManager::ResumeSEByEventName(const std::string& eventName) {
  for (const auto& [guid, se] : _playingSE)
    if (se.EventName == eventName && se.IsPlaying())
      AudioEngine::Current().ExecuteActionOnPlayingID(AudioEngine::ActionOnEvent::Resume, se.PlayingId);
}

void WwiseManager::StopSESound() {
  if (_listenerSE) AudioEngine::Current().StopAll(IdOf(_listenerSE.Get()));
  // Records go even when there is no listener object, and with them any pending repeats.
  DropSE([](const SE_Params&) { return true; });
}

void WwiseManager::StopAll() {
  if (!_initialized) return;
  StopMusic();
  StopSESound();
}

// Posted without an object, unlike PauseMusic, which acts on one playing id. It works only if the
// information file holds an event of this name.
void WwiseManager::PauseAll() { PostEvent(WwiseDefine::pause_all, nullptr); }
void WwiseManager::ResumeAll() { PostEvent(WwiseDefine::resume_all, nullptr); }

std::string WwiseManager::GetRequiredBank(const std::string& eventName) {
  const Sound_Event* event = _loader.GetEvent(eventName);
  if (!event) {
    DebugLog("[wwise] Get Sound Event Failed: " + eventName);
    return {};
  }
  // Only a lookup: the bank is not loaded. An unknown event gives an empty string.
  return event->BankName;
}

std::string WwiseManager::GetExtraSoundBanksPath() const {
  // For "Android" this is soundbanks/android, the same form as
  // WwiseDefine::GetDynamicSoundBanksPath.
  return BundleConfig::ToLower(WwiseDefine::Soundbanks_path) + "/" + BundleConfig::ToLower(_platform);
}

void WwiseManager::ClearBanks() {
  // Sounds are stopped before the banks they play from are unloaded. Afterwards the tables are
  // empty too, so events are not found until the information is read again.
  StopAll();
  _loader.ClearBanks();
}

bool WwiseManager::SetSwitch(const std::string& group, const std::string& switchName) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return false;
  }
  const Sound_Switch* g = _loader.GetSwitchGroup(group);
  if (!g) {
    DebugLog("[wwise] Switch Group not exist: " + group);
    return false;
  }
  const uint32_t id = g->GetSwitchId(switchName);
  // 0 stands for a name that is not in the group, so no switch with that id can be set.
  if (id == 0) {
    DebugLog("[wwise] Switch " + switchName + " not exist in " + group);
    return false;
  }
  if (!_loader.LoadBank(g->BankName)) {
    DebugLog("[wwise] Soundbank load failed.");
    return false;
  }
  // Applied to the music listener only; effects do not see the switch.
  return AudioEngine::Current().SetSwitch(g->Id, id, IdOf(_listenerMusic.Get())) == AudioEngine::Result::Success;
}

bool WwiseManager::SetState(const std::string& group, const std::string& state) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return false;
  }
  const Sound_State* g = _loader.GetStateGroup(group);
  if (!g) {
    DebugLog("[wwise] State Group not exist: " + group);
    return false;
  }
  const uint32_t id = g->GetSwitchId(state);
  if (id == 0) {
    DebugLog("[wwise] State " + state + " not exist in " + group);
    return false;
  }
  if (!_loader.LoadBank(g->BankName)) {
    DebugLog("[wwise] Soundbank load failed.");
    return false;
  }
  DebugLog("[wwise] SetState: " + group + " " + state);
  // A state takes no object: it holds for the whole engine, where a switch belongs to one object.
  return AudioEngine::Current().SetState(g->Id, id) == AudioEngine::Result::Success;
}

bool WwiseManager::SetRTPCValue(const std::string& name, float value, Engine::GameObject* gameObject) {
  if (!_initialized) {
    DebugLog("[wwise] Wwise not initialized.");
    return false;
  }
  const Sound_GameParameter* p = _loader.GetGameParameter(name);
  if (!p) {
    DebugLog("[wwise] RTPC not exist: " + name);
    return false;
  }
  // Unlike SetSwitch and SetState this loads no bank; the value applies to the object passed in.
  return AudioEngine::Current().SetRTPCValue(p->Id, value, IdOf(gameObject)) == AudioEngine::Result::Success;
}

void WwiseManager::MusicMute(bool value) {
  _musicMute = value;
  PostEvent(value ? WwiseDefine::musicMute : WwiseDefine::musicUnMute, _listenerMusic.Get());
}

void WwiseManager::SEMute(bool value) {
  // The flag also makes PlaySESound refuse new effects. Those already running are left to the mute
  // event, and their repeats go through PlaySE, which does not test the flag.
  _seMute = value;
  PostEvent(value ? WwiseDefine::sfxMute : WwiseDefine::sfxUnMute, _listenerSE.Get());
}

void WwiseManager::MusicVolume(float value) {
  // Kept even when the engine is not initialised and the call below does nothing;
  // RecoverMusicSound later sends this value.
  _musicVolume = ClampVolume(value);
  SetRTPCValue(WwiseDefine::musicVolume, _musicVolume, _listenerMusic.Get());
}

void WwiseManager::SoundVolume(float value) {
  _soundVolume = ClampVolume(value);
  SetRTPCValue(WwiseDefine::sfxVolume, _soundVolume, _listenerSE.Get());
}

void WwiseManager::CleanWwise() {
  // Has to run while _initialized is still true and the listeners exist, because StopAll does
  // nothing otherwise.
  ClearBanks();
  for (Engine::Ref<Engine::GameObject>* listener : {&_listenerMusic, &_listenerSE}) {
    if (*listener) {
      // Unregistered before it is destroyed, as the id is obtained from the live object.
      AudioEngine::Current().UnregisterGameObj(IdOf(listener->Get()));
      Engine::Object::DestroyImmediate(listener->Get());
    }
    *listener = nullptr;
  }
  // _wwiseGlobal is kept, so the next Init takes the short way and only rebuilds the listeners and
  // banks.
  _initialized = false;
}

}  // namespace Halvorn
