/*
 * Binds three awaitable engine waits as static members of one task class, under a once flag that
 * makes repeated calls do nothing.
 */
#include "platform/lua/EngineTaskLua.h"

#include <mutex>

#include "platform/engine/Task.h"
#include "platform/lua/Class.h"
#include "platform/lua/TaskObject.h"

namespace Lua {

void RegisterEngineTaskLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    Class<TaskObject>("Engine.Task")
        .StaticMethod("Delay",
                      [](int milliseconds, bool unscaled) {
                        // Delay(500) takes the false default and counts DeltaTime; Delay(500,
                        // true) counts UnscaledDeltaTime.
                        return Engine::Delay(milliseconds, unscaled ? Engine::DelayType::UnscaledDeltaTime
                                                                    : Engine::DelayType::DeltaTime);
                      },
                      Defaults(false))
        .StaticMethod("DelayFrame", [](int frames) { return Engine::DelayFrame(frames); })
        .StaticMethod("Yield", [] { return Engine::Yield(); });
  });
}

}  // namespace Lua
