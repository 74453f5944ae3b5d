#pragma once
// The Lua surface of a started stepped routine, Engine.Coroutine: `IsRunning` and `Current`, the
// value of its last yield (nil when it yielded a wait or a value of a class Lua does not know).
// RegisterEngineLua calls it.
namespace Lua {

void RegisterRoutineLua();

}  // namespace Lua
