/*
 * Fetches the Lua function anew at each start, so it comes from whichever environment is current
 * then.
 */
#include "luaenv/PlaySoundById.h"

#include <nlohmann/json.hpp>

#include "luaenv/LuaModule.h"

// A missing key keeps the current value.
void PlaySoundById::SetFields(const nlohmann::json& fields) { sound_id = fields.value("sound_id", sound_id); }

void PlaySoundById::Start() {
  const auto& env = Halvorn::LuaModule::Instance()._luaEnv;
  if (!env || env->IsDisposed()) return;
  const auto results = env->DoString("return require('lib/sound/sound_mgr').Play", "chunk");
  if (results.empty() || results[0].IsNil()) return;
  results[0].As<Lua::Function>().Call<void>(sound_id);
}
