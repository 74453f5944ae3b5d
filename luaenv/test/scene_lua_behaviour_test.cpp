/*
 * Checks how a scene-configured Lua component gets its table, its callbacks and its end. Template
 * builds JSON whose field values are blobs from FieldBlob::Encode; Make instantiates it, and the
 * component fills a table according to the module's declaration block, then runs the module's
 * set-up function on it. The test modules report into the Lua globals SEEN and LOG, which Seen and
 * TakeLog read back. Those globals belong to one environment, so ResetLua must follow every
 * replacement of it before anything is logged or read.
 */
#include "luaenv/SceneLuaBehaviour.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "app/test/AppFixture.h"
#include "core/FieldBlob.h"
#include "luaenv/BehaviourMessages.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Time.h"
#include "platform/lua/EngineLua.h"

namespace Halvorn::AppTest {
namespace {

using json = nlohmann::json;
using SceneLua = ::LuaBehaviour::LuaBehaviour;
namespace FieldBlob = ::LuaBehaviour::FieldBlob;

// Every declared type, and a set-up that records what it saw of its table before adding anything.
constexpr const char* kDoor = R"(--[===[
  int count = 3;
  string title
  float speed
  bool open = true
  lua conf
  int[] steps;
  string[] names
  Engine.GameObject hinge
  Engine.Transform pivot
  Engine.GameObject[] parts
]===]
return function(self, go, transform)
  local seen = {}
  for k, v in pairs(self) do seen[k] = v end
  SEEN[#SEEN + 1] = {fields = seen, go = go, transform = transform, table = self}
  self.Start = function() LOG[#LOG + 1] = 'Start:' .. go.name end
  self.Update = function() LOG[#LOG + 1] = 'U' end
  self.SecondUpdate = function() LOG[#LOG + 1] = 'S' end
  self.OnEnable = function() LOG[#LOG + 1] = 'Enable' end
  self.OnDisable = function() LOG[#LOG + 1] = 'Disable' end
  self.OnDestroy = function() LOG[#LOG + 1] = 'Destroy' end
end
)";

// This module sets none of the update callbacks, so a component using it has no reason to
// subscribe to the dispatcher.
constexpr const char* kStartOnly = "return function(self) self.Start = function() LOG[#LOG + 1] = 'OnlyStart' end end\n";

// A template with one scene-configured component of `module` and a child "Hinge" with "Pivot".
std::string Template(const std::string& module, const json& datas, const json& refs = json::array()) {
  json mount = json::object();
  mount["datas"] = datas;
  // The component reads this key with exactly this spelling, so correcting it here alone would
  // lose the references.
  mount["refrences"] = refs;
  json component = json::object();
  component["type"] = "LuaBehaviour.LuaBehaviour";
  component["fields"] = json::object();
  component["fields"]["behaviourName"] = module;
  component["fields"]["mount"] = mount;
  // Reference paths in the tests are resolved from the root of this tree, as in Hinge/Pivot.
  json doc = json::parse(R"({"name": "door", "children": [{"name": "Hinge", "children": [{"name": "Pivot"}]}]})");
  doc["components"] = json::array({component});
  return doc.dump();
}

// One mount.datas entry.
json Data(const char* name, const char* type, const json& value) {
  json d = json::object();
  d["name"] = name;
  // The type name selects how the value is encoded. The entry itself stores just the name and the
  // bytes.
  d["bytes"] = FieldBlob::Encode(type, value);
  return d;
}

class SceneLuaBehaviourTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Lua::RegisterEngineLua();
    RegisterLuaComponentTypes();
    ::LuaBehaviour::RegisterSceneLuaBehaviourLua();
    ::LuaBehaviour::SerializeObjectList::ClearFileds();
    WriteLua("game/door.lua", kDoor);
    WriteLua("game/startonly.lua", kStartOnly);
    WriteLua("game/table.lua", "return {}\n");
    // The middle field is of type lua, whose blob is evaluated as code; a test uses that to make
    // the fill fail halfway.
    WriteLua("game/badfield.lua", "--[===[\nint a\nlua b\nint c\n]===]\nreturn function() LOG[#LOG + 1] = 'ran' end\n");
    ResetLua();
  }
  // Modules append to both tables without creating them, so they must exist before any component
  // is set up.
  void ResetLua() { Env().DoString("LOG = {} SEEN = {}"); }

  // Looks up the current environment on each call, so it follows a ReCreate. It must not be used
  // while the module has no environment.
  Lua::State& Env() { return *LuaModule::Instance()._luaEnv; }
  Engine::Ref<Engine::GameObject> Make(const std::string& text) {
    std::string error;
    auto t = Engine::GameObjectTemplate::FromJson(text, error);
    EXPECT_TRUE(t) << error;
    // A template that does not parse is recorded as a failure and gives an empty reference,
    // leaving it to the caller to stop.
    return t ? t->Instantiate() : Engine::Ref<Engine::GameObject>();
  }
  // Reading also clears the log, so each expectation covers just what happened since the previous
  // call.
  std::string TakeLog() { return Env().DoString("local t = table.concat(LOG, ' ') LOG = {} return t")[0].As<std::string>(); }
  template <class T = Lua::Value>
  T Seen(const std::string& path) {
    // The argument is any Lua expression, not just a path: callers also pass a length or a
    // rawequal call.
    return Env().DoString("return " + path)[0].As<T>();
  }
  // A quarter of a second is exact in binary, so four frames add up to precisely 1.0 s and the
  // one-second callback falls on a known frame.
  void Frame(double dt = 0.25) { driver.Step(dt); }
};

TEST_F(SceneLuaBehaviourTest, FieldsFromTheTemplateAreInTheTableBeforeTheSetUpRuns) {
  const json datas = json::array({
      Data("count", "int", 8),
      Data("title", "string", "北门"),
      Data("speed", "float", 1.5),
      Data("conf", "lua", "{ level = count }"),  // globals: count is not one
      Data("steps", "int[]", {1, 2, 3}),
      Data("names", "string[]", {"a", "b"}),
      Data("hinge", "Engine.GameObject", 1),
      Data("pivot", "Engine.Transform", 3),
      Data("parts", "Engine.GameObject[]", {2, nullptr, 1}),
      Data("undeclared", "int", 1),
  });
  // Object fields hold positions in this list, counted from 1. The hinge value 1 is the first
  // entry, and the pivot value 3 is the last one, whose component key selects the Transform
  // instead of the object.
  const json refs = json::parse(R"(["Hinge", "", {"path": "Hinge/Pivot", "component": "Engine.Transform"}])");
  auto door = Make(Template("Game/Door", datas, refs));
  ASSERT_TRUE(door);
  auto* c = door->GetComponent<SceneLua>();
  ASSERT_TRUE(c);
  ASSERT_EQ(Seen<int>("#SEEN"), 1);
  EXPECT_EQ(Seen<int>("SEEN[1].fields.count"), 8);
  EXPECT_EQ(Seen<std::string>("SEEN[1].fields.title"), "北门");
  EXPECT_EQ(Seen<double>("SEEN[1].fields.speed"), 1.5);
  // The default written after the equals sign in the declaration is not applied either, so the
  // field stays nil instead of true.
  EXPECT_TRUE(Seen("SEEN[1].fields.open").IsNil());  // declared, but no blob: skipped
  EXPECT_TRUE(Seen("SEEN[1].fields.conf.level").IsNil());
  EXPECT_EQ(Seen<std::string>("table.concat(SEEN[1].fields.steps, ',')"), "1,2,3");
  EXPECT_EQ(Seen<std::string>("table.concat(SEEN[1].fields.names, ',')"), "a,b");
  // The declarations decide which fields exist, so a stored value without a declaration is dropped
  // silently.
  EXPECT_TRUE(Seen("SEEN[1].fields.undeclared").IsNil());
  Engine::GameObject* hinge = door->transform()->Find("Hinge")->gameObject();
  EXPECT_EQ(Seen<Engine::GameObject*>("SEEN[1].fields.hinge"), hinge);
  EXPECT_EQ(Seen<Engine::Transform*>("SEEN[1].fields.pivot"), door->transform()->Find("Hinge/Pivot"));
  EXPECT_EQ(Seen<Engine::GameObject*>("SEEN[1].fields.parts[1]"), door.Get());
  EXPECT_TRUE(Seen("SEEN[1].fields.parts[2]").IsNil());
  // A null element leaves a hole and does not close the gap, so the third value keeps index 3.
  EXPECT_EQ(Seen<Engine::GameObject*>("SEEN[1].fields.parts[3]"), hinge);
  // The set-up receives the object and its transform; the table is the component's.
  EXPECT_EQ(Seen<Engine::GameObject*>("SEEN[1].go"), door.Get());
  EXPECT_EQ(Seen<Engine::Transform*>("SEEN[1].transform"), door->transform());
  EXPECT_TRUE(Seen<Lua::Table>("SEEN[1].table") == c->luaTable);
  EXPECT_TRUE(Seen<bool>("Engine.GameObject.Find('door(Clone)'):GetComponent('LuaBehaviour.LuaBehaviour').luaTable == SEEN[1].table"));
  EXPECT_FALSE(c->SerializeTypeData()) << "the records come from the declarations, not from the component";
}

TEST_F(SceneLuaBehaviourTest, TwoComponentsGetTwoTables) {
  // The lua value is evaluated anew for each component. Were the result shared, a change made
  // through one object's conf would show up in the other's.
  const json datas = json::array({Data("conf", "lua", "{}"), Data("count", "int", 1)});
  auto a = Make(Template("Game/Door", datas));
  auto b = Make(Template("Game/Door", datas));
  ASSERT_EQ(Seen<int>("#SEEN"), 2);
  EXPECT_FALSE(Seen<bool>("rawequal(SEEN[1].table, SEEN[2].table)"));
  EXPECT_FALSE(Seen<bool>("rawequal(SEEN[1].fields.conf, SEEN[2].fields.conf)"));
  Env().DoString("SEEN[1].table.count = 99");
  EXPECT_EQ(Seen<int>("SEEN[2].table.count"), 1);
  // The module's declarations were read once for both.
  EXPECT_EQ(::LuaBehaviour::SerializeObjectList::Fileds.count("Game/Door"), 1u);
}

TEST_F(SceneLuaBehaviourTest, LifecycleThroughTheEngineAndTheDispatcher) {
  auto door = Make(Template("Game/Door", json::array()));
  // Set-up and OnEnable happen during instantiation, before any frame. Start waits for the first
  // frame and comes ahead of that frame's Update.
  EXPECT_EQ(TakeLog(), "Enable");
  Frame();  // 0.25 s
  EXPECT_EQ(TakeLog(), "Start:door(Clone) U");
  Frame();
  Frame();
  Frame();  // 1.0 s
  // The fourth frame reaches 1.0 s, and SecondUpdate follows Update within it.
  EXPECT_EQ(TakeLog(), "U U U S");
  door->GetComponent<SceneLua>()->SetEnabled(false);
  Frame();
  EXPECT_EQ(TakeLog(), "Disable");
  door->GetComponent<SceneLua>()->SetEnabled(true);
  // Enabling again does not repeat Start, and Update resumes in the very next frame.
  Frame();
  EXPECT_EQ(TakeLog(), "Enable U");
  door->SetActive(false);
  // This frame passes with the object inactive and adds nothing, so the log holds just the two
  // switches.
  Frame();
  door->SetActive(true);
  EXPECT_EQ(TakeLog(), "Disable Enable");
  // Destruction takes effect at the end of the frame, so the updates of that frame still run, then
  // OnDisable, then OnDestroy. The one-second tick at 2.0 s also shows that re-enabling at 1.25 s
  // did not restart the count.
  Engine::Object::Destroy(door.Get());
  Frame();
  EXPECT_EQ(TakeLog(), "U S Disable Destroy");  // 2.0 s
  Frame();
  EXPECT_EQ(TakeLog(), "");
  // Every subscription must be given back on destruction, or the dispatcher would go on calling
  // into a dead component.
  EXPECT_EQ(::LuaBehaviour::BehaviourMessages::Instant().updateAction.Count(), 0);
}

TEST_F(SceneLuaBehaviourTest, AModuleWithOnlyStartGetsOneCallAndNoDispatcherEntries) {
  Make(Template("Game/StartOnly", json::array()));
  // Six frames make 1.5 s, enough for a one-second tick to show up if one had been subscribed.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(TakeLog(), "OnlyStart");
  EXPECT_EQ(Engine::GameObject::Find("BehaviourMessages"), nullptr);
}

TEST_F(SceneLuaBehaviourTest, WithoutAnEnvironmentTheComponentStaysInert) {
  LuaModule::Instance().Dispose();
  auto door = Make(Template("Game/Door", json::array()));
  ASSERT_TRUE(door);
  EXPECT_TRUE(door->GetComponent<SceneLua>()->luaTable.IsNil());
  // An environment that arrives later is not picked up: the set-up is tried at creation and not
  // repeated, so the table stays nil.
  LuaModule::ReCreate();
  ResetLua();
  Frame();
  Frame();
  EXPECT_EQ(TakeLog(), "");
  EXPECT_TRUE(door->GetComponent<SceneLua>()->luaTable.IsNil());
}

TEST_F(SceneLuaBehaviourTest, ABadModuleStopsTheSetUpAndTheComponentCallsNothing) {
  struct Case {
    const char* module;
    const char* error;
  };
  const Case cases[] = {{"Game/Table", "the module is a table, not a set-up function"},
                        {"Game/Missing", "module 'Game/Missing' not found"}};
  for (const auto& c : cases) {
    // Instantiation itself succeeds; the failure is reported as a logged exception and does not
    // reach the caller.
    auto obj = Make(Template(c.module, json::array()));
    ASSERT_TRUE(obj);
    EXPECT_EQ(log.Count(c.error, Engine::LogType::Exception), 1) << c.module;
    auto* comp = obj->GetComponent<SceneLua>();
    EXPECT_FALSE(comp->luaTable.IsNil()) << c.module;  // the table of the failed set-up stays
    // Callbacks are taken from the table only after a successful set-up, so a failed one leaves
    // every slot nil and later frames call nothing.
    for (const auto& fn : comp->messagesFun) EXPECT_TRUE(fn.IsNil()) << c.module;
  }
  Frame();
  EXPECT_EQ(Engine::GameObject::Find("BehaviourMessages"), nullptr);
}

TEST_F(SceneLuaBehaviourTest, AFailingFieldValueStopsTheFillAndTheSetUp) {
  const json datas = json::array({Data("a", "int", 1), Data("b", "lua", "error('field b')"), Data("c", "int", 3)});
  auto obj = Make(Template("Game/BadField", datas));
  auto* comp = obj->GetComponent<SceneLua>();
  EXPECT_EQ(log.Count("field b", Engine::LogType::Exception), 1);
  // Fields are filled in the order of the declaration: a is already set when b raises, and c is
  // never reached although its value is valid.
  EXPECT_EQ(comp->luaTable.Get<int>("a"), 1);
  EXPECT_TRUE(comp->luaTable.Get<Lua::Value>("c").IsNil());
  EXPECT_EQ(TakeLog(), "");  // the module's set-up never ran
}

TEST_F(SceneLuaBehaviourTest, MalformedTemplateFieldsAreRefused) {
  // The cases are a name that is no string, a byte of 256 where 255 is the highest, an entry
  // without a name, a reference that is a plain number, and a field set that is an array instead
  // of an object.
  const json bad[] = {
      json::parse(R"({"behaviourName": 3})"),
      json::parse(R"({"mount": {"datas": [{"name": "a", "bytes": [1, 256]}]}})"),
      json::parse(R"({"mount": {"datas": [{"bytes": [1]}]}})"),
      json::parse(R"({"mount": {"refrences": [7]}})"),
      json::parse(R"([1])"),
  };
  for (const auto& fields : bad) {
    SceneLua c;
    // A marker value, so that a partial assignment before the refusal would be noticed. SetFields
    // has to validate the whole set before it stores anything.
    c.behaviourName = "kept";
    EXPECT_THROW(c.SetFields(fields), std::invalid_argument) << fields;
    EXPECT_EQ(c.behaviourName, "kept");  // nothing taken from a refused set
    EXPECT_TRUE(c.mount.datas.empty());
  }
}

TEST_F(SceneLuaBehaviourTest, FunctionsOfADisposedEnvironmentAreRefusedOnce) {
  auto door = Make(Template("Game/Door", json::array()));
  Frame();
  LuaModule::ReCreate();  // the old environment goes two frames later
  // The new environment starts without LOG and SEEN. The old one keeps its own pair, so calls made
  // there before its disposal do not show up in this log.
  ResetLua();
  Frame();
  Frame();
  Frame();
  Frame();
  // The old environment closes after the second frame, and later frames find its functions dead.
  // The first such call logs the error and drops the table, so the rest stay quiet.
  EXPECT_EQ(log.Count("LuaBehaviour Game/Door on 'door(Clone)': its Lua environment has been disposed",
                      Engine::LogType::Error),
            1);
  EXPECT_TRUE(door->GetComponent<SceneLua>()->luaTable.IsNil());
  // Destroying the component now must not call OnDisable or OnDestroy, since their functions died
  // with the environment.
  Engine::Object::Destroy(door.Get());
  Frame();
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(SceneLuaBehaviourTest, ACopyOfALiveObjectSetsUpWithItsOwnTable) {
  const json datas = json::array({Data("count", "int", 5)});
  auto door = Make(Template("Game/Door", datas));
  // The copy carries the configured blobs and not the live table, so it decodes count again and
  // runs the module's set-up a second time.
  auto copy = Engine::Object::Instantiate(*door);
  ASSERT_TRUE(copy);
  ASSERT_EQ(Seen<int>("#SEEN"), 2);
  EXPECT_EQ(Seen<int>("SEEN[2].fields.count"), 5);
  EXPECT_EQ(Seen<Engine::GameObject*>("SEEN[2].go"), copy.Get());
  EXPECT_FALSE(Seen<bool>("rawequal(SEEN[1].table, SEEN[2].table)"));
}

TEST_F(SceneLuaBehaviourTest, TheModelChunkAndTheModuleReaders) {
  SceneLua c;
  // The function returns a new table on each call, which is what keeps components apart from one
  // another.
  Lua::Table a = c.ModelFunction().Call<Lua::Table>();
  Lua::Table b = c.ModelFunction().Call<Lua::Table>();
  EXPECT_FALSE(a == b);
  EXPECT_EQ(c.CallScript("Game/StartOnly").GetType(), Lua::Value::Type::Function);
  // The declaration text comes back as written between the brackets, line breaks at both ends
  // included. A module without such a block gives nil.
  EXPECT_EQ(SceneLua::FiledLoader("Game/BadField"), "\nint a\nlua b\nint c\n");
  EXPECT_EQ(Env().DoString("return LuaBehaviour.LuaBehaviour.FiledLoader('Game/StartOnly')")[0].GetType(),
            Lua::Value::Type::Nil);
}

}  // namespace
}  // namespace Halvorn::AppTest
