// Lua surface of the audio facade (Halvorn.AudioManager). The component comes from the scene or
// AddComponent("AudioManager"), so Lua gets no constructor.
#include "media/audio/AudioManagerLua.h"

#include "media/audio/AudioManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// Makes the component reachable in two ways: the registry entry lets it be created by its type
// name, and the Lua class exposes the calls of an existing one.
void RegisterAudioManagerLua() {
  using A = AudioManager;
  Engine::ComponentRegistry::Register<AudioManager>("AudioManager");
  // Volumes and mutes are overloaded pairs in C++, a const getter and a setter under one name, so
  // lambdas pick the overload and Lua sees a property: assigning 50 to MusicVolume calls the
  // setter with 50. The remaining instance calls have one overload each and are bound directly.
  // getInstance gives null until a component exists and again once the current one is destroyed.
  Lua::Class<AudioManager>("Halvorn.AudioManager")
      .StaticMethod("getInstance", &A::getInstance)
      .StaticProperty("UseFmod", [] { return A::UseFmod; }, [](bool v) { A::UseFmod = v; })
      .Method("Init", &A::Init)
      .Method("Reload", &A::Reload)
      .Method("CleanAudios", &A::CleanAudios)
      .Method("PlayMusic", &A::PlayMusic)
      .Method("PauseMusic", &A::PauseMusic)
      .Method("ResumeMusic", &A::ResumeMusic)
      .Method("StopMusic", &A::StopMusic)
      .Method("PlayClip", &A::PlayClip)
      .Method("StopSEByEventName", &A::StopSEByEventName)
      .Method("PauseSEByEventName", &A::PauseSEByEventName)
      .Method("ResumeSEByEventName", &A::ResumeSEByEventName)
      .Method("ResumeAll", &A::ResumeAll)
      .Method("PauseAll", &A::PauseAll)
      .Method("StopSE", &A::StopSE)
      .Method("StopAll", &A::StopAll)
      .Method("SetDebugMode", &A::SetDebugMode)
      .Property("MusicVolume", [](const A& a) { return a.MusicVolume(); }, [](A& a, float v) { a.MusicVolume(v); })
      .Property("SoundVolume", [](const A& a) { return a.SoundVolume(); }, [](A& a, float v) { a.SoundVolume(v); })
      .Property("MusicMute", [](const A& a) { return a.MusicMute(); }, [](A& a, bool v) { a.MusicMute(v); })
      .Property("ClipMute", [](const A& a) { return a.ClipMute(); }, [](A& a, bool v) { a.ClipMute(v); });
}

}  // namespace Halvorn
