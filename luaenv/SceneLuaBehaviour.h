#pragma once
// LuaBehaviour::LuaBehaviour: the scene-configured Lua component that templates carry (type name
// "LuaBehaviour.LuaBehaviour"). Not the run-time Lua-driven Halvorn::LuaBehaviour of
// app/LuaBehaviour.h; the two share no state.
//
// The template stores a Lua module path (behaviourName) and the field data (mount) of the fields
// the module declares (app/LuaFieldDeclarations.h). When the engine creates the component it
// makes a fresh Lua table, fills the declared fields into it, then calls the module's set-up
// function (the module's value) with (table, scene object, its transform). The functions the
// set-up leaves in the table under "Awake", "Start", "OnEnable", "OnDisable" and "OnDestroy" are
// called on those engine events; "Update", "SecondUpdate", "LateUpdate", "FixedUpdate" and "OnGUI"
// run through the per-frame dispatcher (app/BehaviourMessages.h), which skips them while the
// component is disabled or its object switched off. Calls pass no arguments.
//
// Template fields (SetFields):
//   {"behaviourName": "Game/Door",
//    "mount": {"datas": [{"name": "speed", "bytes": [5, 0, 0, 0, 0, 0, 0, 248, 63]}, ...],
//              "refrences": [null, "Hinge", {"path": "Hinge/Pivot", "component": "Engine.Transform"}]}}
// "bytes" is a field blob as an array of byte values (FieldBlob::Encode makes it). A reference is
// null, a path of child names below the component's own object ("" is the object itself), or
// such a path with the type name of one of that object's components (a registered name, or
// "Engine.Transform"). References are
// resolved when the component sets up, once the whole template exists.
//
// A component made while there is no Lua environment stays inert for its whole life. An error
// while setting up (module missing, not a single function, a failing field value) reaches the
// engine; the component then calls no Lua. Functions of a disposed environment (a component kept
// across a restart) are never called: one error is logged and the component drops them.
// Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "luaenv/LuaFieldDeclarations.h"
#include "platform/engine/Component.h"
#include "platform/lua/Function.h"
#include "platform/lua/State.h"
#include "platform/lua/Table.h"

namespace LuaBehaviour {

class LuaBehaviour : public Engine::Component {
 public:
  // The declaration block of a module's source.
  static constexpr std::string_view pattern = R"(--\[===\[(.*?)\]===\])";
  // Looked up in the table after set-up, in this order.
  static constexpr std::array<const char*, 10> messagesFunName = {
      "Awake", "Start", "Update", "SecondUpdate", "OnDestroy", "OnEnable", "OnDisable", "LateUpdate", "FixedUpdate", "OnGUI"};
  // Run as the chunk "chunk", it gives a function making a new empty table per call.
  static constexpr std::string_view modelFunctionStr =
      "\n        return function()\n            local Behaviour = {}\n            --这里添加所有behaviour的公用代码\n"
      "            return Behaviour\n        end\n        ";

  std::string behaviourName;  // the module, as require takes it
  SerializeObjectList mount;
  Lua::Table luaTable;  // nil until set-up
  // The functions found under messagesFunName (same index); nil where the table had none.
  std::array<Lua::Function, 10> messagesFun;

  // The running environment (LuaModule's), or null.
  static std::shared_ptr<Lua::State> luaEnv();
  // The compiled model chunk's function, made on first use and kept.
  const Lua::Function& ModelFunction();
  // The value of require(path) in luaEnv.
  Lua::Value CallScript(const std::string& path);
  // Set-up; nothing without an environment or when already set up.
  void Init();
  // The declaration block of the module at filepath (read through the module loader), or none.
  static std::optional<std::string> FiledLoader(const std::string& filepath);
  // Gives no records (none): the declared fields come from mount's own records; nothing uses it.
  std::optional<std::vector<std::shared_ptr<::LuaBehaviour::SerializeTypeData>>> SerializeTypeData() const {
    return std::nullopt;
  }

  // The template's fields (see above); std::invalid_argument for a malformed field.
  void SetFields(const nlohmann::json& fields);
  // Instantiate copies the template data, not the Lua state.
  void CopyFrom(const LuaBehaviour& source);

 protected:
  void Awake() override;
  void OnEnable() override { Call(kOnEnable); }
  void Start() override { Call(kStart); }
  void OnDisable() override { Call(kOnDisable); }
  void OnDestroy() override { Call(kOnDestroy); }

 private:
  enum Message { kAwake, kStart, kUpdate, kSecondUpdate, kOnDestroy, kOnEnable, kOnDisable, kLateUpdate, kFixedUpdate, kOnGUI };
  struct ReferencePath {
    bool none = true;
    std::string path;
    std::string component;  // empty: the scene object itself
  };

  void Call(Message m);
  void ResolveReferences();

  Lua::Function modelFunction;
  std::vector<ReferencePath> referencePaths;  // as the template gives them
};

// Installs the Lua surface of LuaBehaviour.LuaBehaviour; once per process.
void RegisterSceneLuaBehaviourLua();

}  // namespace LuaBehaviour
