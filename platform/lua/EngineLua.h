#pragma once
// The engine stand-in's Lua surface, under the global `Engine`, with the members a game engine's
// scripting users know: Engine.Object (name, GetInstanceID, Destroy, DestroyImmediate,
// Instantiate, DontDestroyOnLoad), Engine.GameObject (New, Find, name, transform, activeSelf,
// SetActive, AddComponent / GetComponent by type name...), Engine.Component, Engine.Transform
// (position, rotation, scale, parent, SetParent, children...), the values Engine.Vector2,
// Engine.Vector3 and Engine.Quaternion with their arithmetic, Engine.Time, Engine.Application
// and Engine.Debug.Log/LogWarning/LogError. Run once per process before or after environments
// exist (a second call does nothing).
namespace Lua {

void RegisterEngineLua();

}  // namespace Lua
