/*
 * Runs a scene component whose behaviour is written in Lua. SetFields or CopyFrom supply the
 * module name, data blobs and reference paths; they must come before Awake to take effect, since
 * Init reads them once. Init builds a Lua table, pushes the mounted data into it, hands it to the
 * module's set-up function and collects the table's message functions. Awake then calls the kAwake
 * function and subscribes the recurring ones, which run through Call.
 */
#include "luaenv/SceneLuaBehaviour.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "luaenv/BehaviourMessages.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace LuaBehaviour {

namespace {

std::vector<uint8_t> BlobOf(const nlohmann::json& bytes, const std::string& name) {
  if (!bytes.is_array()) throw std::invalid_argument("mount.datas '" + name + "': \"bytes\" must be an array of bytes");
  std::vector<uint8_t> out;
  out.reserve(bytes.size());
  for (const auto& b : bytes) {
    // The range is tested before the narrowing cast: 255 passes, while 256, which the cast would
    // turn into 0, is refused, as are -1 and 3.0.
    if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
      throw std::invalid_argument("mount.datas '" + name + "': \"bytes\" holds a value that is not a byte");
    out.push_back(static_cast<uint8_t>(b.get<int64_t>()));
  }
  return out;
}

}  // namespace

std::shared_ptr<Lua::State> LuaBehaviour::luaEnv() { return Halvorn::LuaModule::Instance()._luaEnv; }

const Lua::Function& LuaBehaviour::ModelFunction() {
  if (modelFunction.IsNil()) {
    auto env = luaEnv();
    if (!env) throw Lua::Error("there is no Lua environment");
    auto results = env->DoString(modelFunctionStr, "chunk");
    modelFunction = results.empty() ? Lua::Function() : results.front().As<Lua::Function>();
  }
  return modelFunction;
}

Lua::Value LuaBehaviour::CallScript(const std::string& path) { return Halvorn::LuaModule::Instance().CallScript(path); }

std::optional<std::string> LuaBehaviour::FiledLoader(const std::string& filepath) {
  std::string name = filepath;
  auto source = Halvorn::LuaModule::CustomLoader(name);
  if (!source) return std::nullopt;
  return FindDeclarationBlock(*source);
}

void LuaBehaviour::Init() {
  // Without an environment nothing is set up, and Awake then finds no functions to subscribe; an
  // existing table makes a second call do nothing.
  if (!luaEnv() || !luaTable.IsNil()) return;
  luaTable = ModelFunction().Call<Lua::Table>();
  ResolveReferences();
  mount.PushData(luaTable, behaviourName);  // before the module runs: set-up sees the fields
  // require keeps a module's value, so the module body runs once per environment, while the
  // function it returns runs for each component.
  Lua::Value module = CallScript(behaviourName);
  if (module.GetType() != Lua::Value::Type::Function)
    throw Lua::Error("LuaBehaviour " + behaviourName + ": the module is a " + module.TypeName() +
                     ", not a set-up function");
  module.As<Lua::Function>().Call<void>(luaTable, gameObject(), transform());
  // Entry i of messagesFunName fills the slot that Call reads for Message i, so both orders must
  // match. Functions put into the table after this loop are not picked up.
  for (size_t i = 0; i < messagesFunName.size(); ++i) {
    Lua::Value fn = luaTable.Get<Lua::Value>(messagesFunName[i]);
    if (fn.GetType() == Lua::Value::Type::Function) messagesFun[i] = fn.As<Lua::Function>();
  }
}

void LuaBehaviour::Awake() {
  Init();
  Call(kAwake);
  const auto registerIf = [this](Message m, void (*add)(Engine::Component*, MessagePool::Action)) {
    if (!messagesFun[m].IsNil()) add(this, [this, m] { Call(m); });
  };
  registerIf(kUpdate, &BehaviourMessages::AddUpdate);
  registerIf(kSecondUpdate, &BehaviourMessages::AddSecondUpdate);
  registerIf(kLateUpdate, &BehaviourMessages::AddLateUpdate);
  registerIf(kFixedUpdate, &BehaviourMessages::AddFixedUpdate);
  registerIf(kOnGUI, &BehaviourMessages::AddOnGUI);
}

void LuaBehaviour::Call(Message m) {
  const Lua::Function& fn = messagesFun[m];
  if (fn.IsNil()) return;
  // The environment can be disposed while this component lives on, for example two frames after a
  // soft restart. Dropping the handles makes later calls end at the nil check, so the error is not
  // logged every frame.
  if (!fn.IsAlive()) {
    Halvorn::Log::Error("LuaBehaviour {0} on '{1}': its Lua environment has been disposed; it calls Lua no more",
                        behaviourName, gameObject() ? gameObject()->name : std::string());
    for (auto& f : messagesFun) f.Reset();
    luaTable.Reset();
    modelFunction.Reset();
    return;
  }
  fn.Call<void>();
}

void LuaBehaviour::ResolveReferences() {
  if (referencePaths.empty()) return;
  mount.refrences.clear();
  for (const ReferencePath& r : referencePaths) {
    Engine::Object* target = nullptr;
    if (!r.none) {
      Engine::Transform* t = r.path.empty() ? transform() : transform()->Find(r.path);
      if (t && r.component.empty()) target = t->gameObject();
      else if (t && r.component == "Engine.Transform") target = t;  // every object has one, unregistered
      else if (t) target = t->gameObject()->GetComponent(r.component);
      if (!target)
        Engine::EngineLog::LogWarning("LuaBehaviour " + behaviourName + " on '" + gameObject()->name +
                                      "': no reference at '" + r.path + (r.component.empty() ? "" : ":" + r.component) + "'");
    }
    // A target that was not found is still added, as null, so each entry keeps the index of its
    // path: with the second of three missing, the third stays at index 2.
    mount.refrences.emplace_back(target);
  }
}

void LuaBehaviour::SetFields(const nlohmann::json& fields) {
  if (!fields.is_object()) throw std::invalid_argument("fields must be an object");
  // Parsing works on copies that are moved in at the end, so a throw on bad input leaves the
  // component unchanged. An absent key keeps its current value; a list that is present replaces
  // the old one whole.
  std::string name = behaviourName;
  SerializeObjectList data = mount;
  std::vector<ReferencePath> refs = referencePaths;
  if (auto it = fields.find("behaviourName"); it != fields.end()) {
    if (!it->is_string()) throw std::invalid_argument("\"behaviourName\" must be a text");
    name = it->get<std::string>();
  }
  if (auto m = fields.find("mount"); m != fields.end()) {
    if (!m->is_object()) throw std::invalid_argument("\"mount\" must be an object");
    if (auto d = m->find("datas"); d != m->end()) {
      if (!d->is_array()) throw std::invalid_argument("\"mount.datas\" must be an array");
      data.datas.clear();
      for (const auto& e : *d) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("bytes"))
          throw std::invalid_argument("\"mount.datas\" entries are {\"name\": text, \"bytes\": [...]}");
        const std::string field = e["name"].get<std::string>();
        data.datas.push_back({field, BlobOf(e["bytes"], field)});
      }
    }
    if (auto r = m->find("refrences"); r != m->end()) {
      if (!r->is_array()) throw std::invalid_argument("\"mount.refrences\" must be an array");
      refs.clear();
      for (const auto& e : *r) {
        // A null entry keeps this default and still takes its place in the list.
        ReferencePath ref;
        if (e.is_string()) {
          ref = {false, e.get<std::string>(), ""};
        } else if (e.is_object() && e.contains("path") && e["path"].is_string() &&
                   (!e.contains("component") || e["component"].is_string())) {
          ref = {false, e["path"].get<std::string>(), e.value("component", std::string())};
        } else if (!e.is_null()) {
          throw std::invalid_argument("\"mount.refrences\" entries are null, a path, or {\"path\", \"component\"}");
        }
        refs.push_back(std::move(ref));
      }
    }
  }
  behaviourName = std::move(name);
  mount = std::move(data);
  referencePaths = std::move(refs);
}

void LuaBehaviour::CopyFrom(const LuaBehaviour& source) {
  // Only the settings are copied, not the Lua table or message functions, so the copy builds its
  // own in Init.
  behaviourName = source.behaviourName;
  mount = source.mount;
  referencePaths = source.referencePaths;
}

}  // namespace LuaBehaviour
