#pragma once
namespace Lua {

// The engine's awaitable waits for Lua, as static members of the task class "Engine.Task":
// Engine.Task.Delay(ms[, unscaled]), Engine.Task.DelayFrame(frames), Engine.Task.Yield().
// Each returns a task object to await. Once per process.
void RegisterEngineTaskLua();

}  // namespace Lua
