// Lua surface of Util's conversions, random numbers, GBK texts, scene objects, device and memory
// probes and leak report (Halvorn.Util), beside the members registered by UtilLua.cpp.
#include "core/LuaLeakChecker.h"
#include "core/ToolkitEngineLua.h"
#include "core/Util.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

using Engine::GameObject;
using Engine::Transform;

// Util.Click: one click callback that Lua keeps here; the framework never calls it. A callback
// of an environment that has gone reads as nil.
Lua::Function& Click() {
  // A function-local static is built on the first call, and that call hands out the same object as
  // later ones. The getter and setter of the Click property below therefore share one slot, and no
  // callback exists before Lua or C++ first asks for it.
  static Lua::Function click;
  return click;
}

}  // namespace

// Adds to the class name that RegisterUtilLua also uses, so a script sees the members of both
// functions on one Halvorn.Util. Plain entries bind a Util function by address. Random, Child and
// Peer are registered twice under one name, and the parameter types of each lambda tell the two
// forms apart: int32_t or float for Random, GameObject or Transform for the other two. Changing a
// lambda's parameter types changes which calls from Lua it can take.
void RegisterUtilConvertLua() {
  RegisterToolkitEngineLua();
  // This is the type that lastData and CurrentData hand to Lua. Both members get a getter and no
  // setter, so a script can read a snapshot's figures but not assign them here. The quoted names
  // are the keys scripts look up, so their spelling must stay as it stands.
  Lua::Class<LuaLeakSnapshot>("Halvorn.LuaLeakSnapshot")
      .Property("Memroy", [](const LuaLeakSnapshot& s) { return s.Memroy; })
      .Property("PotentialLeakCount", [](const LuaLeakSnapshot& s) { return s.PotentialLeakCount; });
  // The three leak check methods fill or use the state that the lastData and CurrentData
  // properties expose. Those getters return a copy of the shared pointer, so a snapshot already
  // fetched stays valid after a later check replaces it. The Click setter takes an optional:
  // assigning nil arrives as an empty one and stores a default Lua::Function, which drops the
  // callback held before. The getter turns a callback that is no longer alive into an empty
  // Lua::Value instead of passing on a dead reference.
  Lua::Class<Util>("Halvorn.Util")
      // Conversions and random numbers
      .StaticMethod("Int", &Util::Int)
      .StaticMethod("Long", &Util::Long)
      .StaticMethod("Float", &Util::Float)
      .StaticMethod("Random", [](int32_t min, int32_t max) { return Util::Random(min, max); })
      .StaticMethod("Random", [](float min, float max) { return Util::Random(min, max); })
      .StaticMethod("Uid", &Util::Uid)
      // GBK lengths
      .StaticMethod("GetGBLength", [](const std::string& s) { return Util::GetGBLength(s); })
      .StaticMethod("GetStringByLimit", [](const std::string& s, int32_t limit) { return Util::GetStringByLimit(s, limit); })
      // Scene objects
      .StaticMethod("Child", [](GameObject* go, const std::string& sub) { return Util::Child(go, sub); })
      .StaticMethod("Child", [](Transform* go, const std::string& sub) { return Util::Child(go, sub); })
      .StaticMethod("Peer", [](GameObject* go, const std::string& sub) { return Util::Peer(go, sub); })
      .StaticMethod("Peer", [](Transform* go, const std::string& sub) { return Util::Peer(go, sub); })
      .StaticMethod("ClearChild", &Util::ClearChild)
      .StaticMethod("SetObjLayer", &Util::SetObjLayer)
      .StaticMethod("GetNewMat", &Util::GetNewMat)
      .StaticMethod("SpriteCreate", &Util::SpriteCreate)
      .StaticMethod("RaycastLine", &Util::RaycastLine)
      .StaticMethod("GetMouseDeltaY", &Util::GetMouseDeltaY)
      .StaticMethod("SetMultiTouchEnabled", &Util::SetMultiTouchEnabled)
      // Device, language, network
      .StaticMethod("GetDevice", &Util::GetDevice)
      .StaticMethod("GetDeviceOS", &Util::GetDeviceOS)
      .StaticMethod("GetDeviceId", &Util::GetDeviceId)
      .StaticMethod("GetUdid", &Util::GetUdid)
      .StaticMethod("GetDeviceMemory", &Util::GetDeviceMemory)
      .StaticMethod("GetSystemInfoProcessorFrequency", &Util::GetSystemInfoProcessorFrequency)
      .StaticMethod("GetProcessorCount", &Util::GetProcessorCount)
      .StaticMethod("GetGraphicsDeviceName", &Util::GetGraphicsDeviceName)
      .StaticMethod("GetLocalLanguage", &Util::GetLocalLanguage)
      .StaticMethod("GetCountry", &Util::GetCountry)
      .StaticMethod("GetLocalIP", &Util::GetLocalIP)
      .StaticMethod("GetDeviceAdId", &Util::GetDeviceAdId)
      // Memory counters and collections
      .StaticMethod("GetMonoHeapSize", &Util::GetMonoHeapSize)
      .StaticMethod("GetMonoUsedSize", &Util::GetMonoUsedSize)
      .StaticMethod("GetTotalReservedMemory", &Util::GetTotalReservedMemory)
      .StaticMethod("GetTotalAllocatedMemory", &Util::GetTotalAllocatedMemory)
      .StaticMethod("GetCSTotalMemory", &Util::GetCSTotalMemory)
      .StaticMethod("GetUsedHeapMemory", &Util::GetUsedHeapMemory)
      .StaticMethod("GetAllocatedMemoryForGraphicsDriver", &Util::GetAllocatedMemoryForGraphicsDriver)
      .StaticMethod("MonoGc", &Util::MonoGc)
      .StaticMethod("ResourcesUnloadUnusedAssets", &Util::ResourcesUnloadUnusedAssets)
      // Lua leak report
      .StaticMethod("GetStartMemoryLeakCheck", &Util::GetStartMemoryLeakCheck)
      .StaticMethod("GetCurrentMemoryLeakCheck", &Util::GetCurrentMemoryLeakCheck)
      .StaticMethod("GetConpareMemoryLeakCheck", &Util::GetConpareMemoryLeakCheck)
      .StaticProperty("lastData", [] { return Util::lastData; })
      .StaticProperty("CurrentData", [] { return Util::CurrentData; })
      .StaticProperty(
          "Click", []() -> Lua::Value { return Click().IsAlive() ? Lua::Value(Click()) : Lua::Value(); },
          [](std::optional<Lua::Function> callback) { Click() = callback.value_or(Lua::Function()); });
}

}  // namespace Halvorn
