// Lua surface of the audio-middleware manager (Halvorn.WwiseManager.Instance). A Lua end-of-event
// callback gets (cookie, notice kind, playing id); one whose environment is gone is skipped.
#include "media/audio/WwiseManagerLua.h"

#include "media/audio/WwiseManager.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/Class.h"
#include "platform/lua/Function.h"

namespace Halvorn {

namespace {

// Turns an optional Lua function into the middleware's callback type. An absent argument and an
// explicit nil both give a null callback, so a script may pass either. The lambda takes the
// function over by move, which keeps the Lua reference for as long as the callback itself is held.
AudioEngine::EventCallback LuaCallback(std::optional<Lua::Function> fn) {
  if (!fn || fn->IsNil()) return nullptr;
  return [fn = std::move(*fn)](uint64_t cookie, AudioEngine::CallbackType type, const AudioEngine::CallbackInfo& info) {
    // The notice comes later than the post, so the environment is asked at call time; an answer
    // taken while the callback was being built could be out of date by then.
    if (!fn.IsAlive()) return;
    // A script error is logged here because the caller is the middleware's callback step, and the
    // exception would otherwise unwind through it.
    try {
      // Lua gets the cookie as a signed integer, which undoes the cast made when the event was
      // posted: -1 goes in as 2^64 - 1 and comes back as -1.
      fn.Call<void>(static_cast<int64_t>(cookie), static_cast<uint32_t>(type), info.playingID);
    } catch (const std::exception& e) {
      Engine::EngineLog::LogError(std::string("[wwise] event callback failed: ") + e.what());
    }
  };
}

}  // namespace

// Instance is bound as a getter that calls M::Instance(), not as a stored pointer, so a read after
// DestroyInstance reaches the fresh object. A script that kept the old one in a local must read
// Instance again.
void RegisterWwiseManagerLua() {
  using M = WwiseManager;
  // Names overloaded in C++ go through lambdas, since &M::MusicMute alone could mean the getter or
  // the setter; names with a single form are bound by member pointer. PlaySESound and PostEvent
  // are each registered twice under one Lua name, and their forms differ in argument count: one or
  // five for PlaySESound, two or five for PostEvent.
  Lua::Class<WwiseManager>("Halvorn.WwiseManager")
      .StaticProperty("Instance", [] { return &M::Instance(); })
      .StaticProperty("common_button", [] { return M::common_button(); })
      .Property("Initialized", &M::Initialized)
      .Property("ListenerMusic", &M::ListenerMusic)
      .Property("ListenerSE", &M::ListenerSE)
      .Property("MusicMute", [](const M& m) { return m.MusicMute(); }, [](M& m, bool v) { m.MusicMute(v); })
      .Property("SEMute", [](const M& m) { return m.SEMute(); }, [](M& m, bool v) { m.SEMute(v); })
      .Property("MusicVolume", [](const M& m) { return m.MusicVolume(); }, [](M& m, float v) { m.MusicVolume(v); })
      .Property("SoundVolume", [](const M& m) { return m.SoundVolume(); }, [](M& m, float v) { m.SoundVolume(v); })
      .Method("Init", [](M& m, Engine::Transform* root) { m.Init(root); })
      .Method("InitCompoent", &M::InitCompoent)
      .Method("InitBanks", &M::InitBanks)
      .Method("PlayMusic", &M::PlayMusic)
      .Method("PauseMusic", &M::PauseMusic)
      .Method("ResumeMusic", &M::ResumeMusic)
      .Method("StopMusic", &M::StopMusic)
      .Method("ReduceMusicSound", &M::ReduceMusicSound)
      .Method("RecoverMusicSound", &M::RecoverMusicSound)
      .Method("PlayDefaultBgm", &M::PlayDefaultBgm)
      .Method("PlaySESound", [](M& m, const std::string& name) { return m.PlaySESound(name); })
      .Method("PlaySESound", [](M& m, const std::string& name, int32_t order, bool exclusive, bool repeat,
                                bool reduceMusic) { return m.PlaySESound(name, order, exclusive, repeat, reduceMusic); })
      .Method("StopSEByEventName", &M::StopSEByEventName)
      .Method("PauseSEByEventName", &M::PauseSEByEventName)
      .Method("ResumeSEByEventName", &M::ResumeSEByEventName)
      .Method("StopSESound", &M::StopSESound)
      .Method("StopAll", &M::StopAll)
      .Method("PauseAll", &M::PauseAll)
      .Method("ResumeAll", &M::ResumeAll)
      .Method("LoadSoundBank", &M::LoadSoundBank)
      .Method("IsBankLoaded", &M::IsBankLoaded)
      .Method("UnloadSoundBank", &M::UnloadSoundBank)
      .Method("GetRequiredBank", &M::GetRequiredBank)
      .Method("GetExtraSoundBanksPath", &M::GetExtraSoundBanksPath)
      .Method("GetExtraSoundBanks", &M::GetExtraSoundBanks)
      .Method("ClearBanks", &M::ClearBanks)
      .Method("SetSwitch", &M::SetSwitch)
      .Method("SetState", &M::SetState)
      .Method("SetRTPCValue", &M::SetRTPCValue)
      .Method("PostEvent", [](M& m, const std::string& name, Engine::GameObject* go) { return m.PostEvent(name, go); })
      .Method("PostEvent", [](M& m, const std::string& name, Engine::GameObject* go, uint32_t flags,
                              std::optional<Lua::Function> callback, int64_t cookie) {
        // A nil callback becomes a null one here, so a script can still give flags and a cookie
        // without wanting a notice.
        return m.PostEvent(name, go, flags, LuaCallback(std::move(callback)), static_cast<uint64_t>(cookie));
      })
      .Method("SetDebugMode", &M::SetDebugMode)
      .Method("DebugLog", &M::DebugLog)
      .Method("DisplayInfos", &M::DisplayInfos)
      .Method("DisplayBanks", &M::DisplayBanks)
      .Method("CleanWwise", &M::CleanWwise);
}

}  // namespace Halvorn
