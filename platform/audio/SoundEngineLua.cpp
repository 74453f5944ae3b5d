// Lua surface of the middleware stand-in's diagnostics (AudioEngine.SoundEngine): what plays, bus
// volumes and mutes, loaded banks. Static members over the process-wide stand-in.
#include "platform/audio/SoundEngineLua.h"

#include "platform/audio/SoundEngine.h"
#include "platform/lua/Class.h"

namespace AudioEngine {

void RegisterSoundEngineLua() {
  Lua::Class<SoundEngine>("AudioEngine.SoundEngine")
      .StaticMethod("DescribePlaying", [] { return SoundEngine::Instance().DescribePlaying(); })
      .StaticMethod("PlayingEvents",
                    [] {
                      std::vector<std::string> names;
                      for (const PlayingInfo& p : SoundEngine::Instance().Playing()) names.push_back(p.eventName);
                      return names;
                    })
      .StaticMethod("BusVolume", [](const std::string& bus) { return SoundEngine::Instance().BusVolume(bus); })
      .StaticMethod("IsBusMuted", [](const std::string& bus) { return SoundEngine::Instance().IsBusMuted(bus); })
      .StaticMethod("IsAllPaused", [] { return SoundEngine::Instance().IsAllPaused(); })
      .StaticMethod("LoadedBanks", [] { return SoundEngine::Instance().LoadedBanks(); });
}

}  // namespace AudioEngine
