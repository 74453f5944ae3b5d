/*
 * Tests the components driven by Lua modules, using small modules written for the purpose. These
 * append each call they receive to the Lua list LOG, and TakeLog joins and empties it, so one
 * string checks which calls arrived and in what order. Most checks are rows of kCases, each run
 * with a fixture of its own; the longer ones are separate tests at the end. Template loading is
 * replaced by two hooks that record names in instantiated and released.
 */
#include "luaenv/LuaBehaviour.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/test/AppFixture.h"
#include "luaenv/LuaModule.h"
#include "luaenv/PreLuaBehaviour.h"
#include "platform/engine/GC.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/lua/EngineLua.h"

namespace Halvorn::AppTest {
namespace {

// A Lua class whose instances log every call they receive.
constexpr const char* kHero = R"(
local Hero = {}
Hero.__index = Hero
local function log(s) LOG[#LOG + 1] = s end
function Hero.New(component)
  log('New')
  return setmetatable({component = component}, Hero)
end
function Hero:Awake(c) log('Awake:' .. c.LuaPath) end
function Hero:Start() log('Start') end
function Hero:Update() log('U') end
function Hero:LateUpdate() log('L') end
function Hero:FixedUpdate() log('F') end
function Hero:OnDestroy(c) log('Destroy:' .. tostring(c ~= nil)) end
function Hero:OnApplicationFocus(f) log('Focus:' .. tostring(f)) end
function Hero:OnApplicationPause(p) log('Pause:' .. tostring(p)) end
function Hero:KeyEscape() log('Esc') end
return Hero
)";

// Only Awake: no per-frame call reaches Lua.
constexpr const char* kQuiet = R"(
local Quiet = {}
function Quiet.New() return { Awake = function() LOG[#LOG + 1] = 'QuietAwake' end } end
return Quiet
)";

// Its members are public because the steps in kCases are plain lambdas that use the fixture from
// outside.
class LuaBehaviourTest : public AppFixture {
 public:
  void SetUp() override {
    AppFixture::SetUp();
    Lua::RegisterEngineLua();
    RegisterLuaBehaviourLua();
    // The registries are static and outlive a test. Entries left over would name objects of an
    // earlier test and change what Create and AddLuaComponent find.
    for (auto* reg : {&LuaBehaviour::Registry(), &PreLuaBehaviour::Registry()}) {
      reg->PrefabDic.clear();
      reg->BehaviourList.clear();
      reg->Behaviours.clear();
    }
    // The files have lower-case names while the cases ask for "Comp/Hero", so finding them also
    // relies on the module lookup coping with the difference in case.
    WriteLua("comp/hero.lua", kHero);
    WriteLua("comp/quiet.lua", kQuiet);
    WriteLua("comp/broken.lua", "return { New = function() error('no hero today') end }");
    WriteLua("comp/notable.lua", "return { New = function() return 42 end }");
    Engine::Time::fixedDeltaTime = 0.25f;  // one fixed step in each frame of 0.25 s
    Env().DoString("LOG = {}");
    go = Engine::GameObject::Create("actor").Get();
    LuaBehaviourTemplates::Instantiate = [this](const std::string& name) {
      // The name is recorded before the outcome is decided, so a failed attempt counts in
      // instantiated as well.
      instantiated.push_back(name);
      return failInstantiation ? Engine::Ref<Engine::GameObject>() : Engine::GameObject::Create(name + "(Clone)");
    };
    LuaBehaviourTemplates::ReleasePrefab = [this](const std::string& name, int count) {
      // Name and count are joined into one string: one reference of prefabs/hero reads
      // "prefabs/herox1".
      released.push_back(name + "x" + std::to_string(count));
    };
  }
  void TearDown() override {
    // Both hooks are static and capture this fixture, so they are dropped before it goes away.
    LuaBehaviourTemplates::Instantiate = nullptr;
    LuaBehaviourTemplates::ReleasePrefab = nullptr;
    Engine::Input::Reset();
    AppFixture::TearDown();
  }

  // Looked up on each call and not kept, because a test may replace the environment through
  // ReCreate.
  Lua::State& Env() { return *LuaModule::Instance()._luaEnv; }
  void Frame() { driver.Step(0.25); }
  // What Lua logged since the last call, space-separated.
  std::string TakeLog() {
    // One chunk joins the entries and puts a new table in LOG. The modules read LOG as a global at
    // each call, so their next entry goes into the new table.
    auto text = Env().DoString("local t = table.concat(LOG, ' ') LOG = {} return t")[0].As<std::string>();
    return text;
  }
  template <class T>
  size_t Count(Engine::GameObject* object) {
    // Tells two states apart: size_t(-1) when the object has no registry entry at all, 0 when it
    // has an entry that no longer holds a component.
    auto list = T::GetBehaviours(object);
    return list ? list->size() : size_t(-1);
  }

  void SetFocus(bool focused) { driver.SetFocus(focused); }
  void SetPause(bool paused) { driver.SetPause(paused); }
  int Logged(const std::string& text) const { return log.Count(text); }

  Engine::GameObject* go = nullptr;
  std::vector<std::string> instantiated, released;
  bool failInstantiation = false;
};

// One row of the table. log is compared after steps has returned, so it covers only what was
// logged since the last TakeLog inside steps.
struct Case {
  const char* name;
  std::function<void(LuaBehaviourTest&)> steps;  // may check more on the way
  const char* log;                              // what Lua logged, in order
};

// gtest finds this function by argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LuaBehaviourCases : public LuaBehaviourTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LuaBehaviourCases, Run) {
  // A failed ASSERT inside steps leaves only that lambda, so the log is still compared afterwards.
  GetParam().steps(*this);
  EXPECT_EQ(TakeLog(), GetParam().log);
}

using F = LuaBehaviourTest;

// In the expected logs F, U and L stand for FixedUpdate, Update and LateUpdate. A frame is as long
// as one fixed step, so a plain frame of Hero reads "F U L".
const Case kCases[] = {
    {"AddCallsNewAndAwakeThenTheFrameSteps",
     [](F& f) {
       // New and Awake run inside the add call. Start waits for the first frame and comes before
       // its F; the second frame adds only F U L.
       LuaBehaviour* c = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       ASSERT_TRUE(c);
       EXPECT_EQ(c->LuaPath, "Comp/Hero");
       EXPECT_EQ(c->LuaTable().Get<Lua::Value>("component").As<LuaBehaviour*>(), c);
       f.Frame();
       f.Frame();
     },
     "New Awake:Comp/Hero Start F U L F U L"},
    {"TheSamePathTwiceGivesTheFirstComponent",
     [](F& f) {
       // The second call finds the path registered on this object and returns that component, so
       // the log holds a single New and Awake.
       LuaBehaviour* a = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       EXPECT_EQ(LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero"), a);
       EXPECT_EQ(f.go->GetComponents<LuaBehaviour>().size(), 1u);
     },
     "New Awake:Comp/Hero"},
    {"TwoPathsOnOneObjectInRegistrationOrder",
     [](F& f) {
       // The array keeps the order in which the paths were added. Asking for a path that was not
       // added gives null and creates nothing.
       LuaBehaviour* hero = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       LuaBehaviour* quiet = LuaBehaviour::AddLuaComponent(f.go, "Comp/Quiet");
       auto list = LuaBehaviour::GetBehaviours(f.go);
       ASSERT_TRUE(list);
       ASSERT_EQ(list->size(), 2u);
       EXPECT_EQ((*list)[0].Get(), hero);
       EXPECT_EQ((*list)[1].Get(), quiet);
       EXPECT_EQ(LuaBehaviour::GetBehaviour(f.go, "Comp/Quiet"), quiet);
       EXPECT_EQ(LuaBehaviour::GetBehaviour(f.go, "Comp/None"), nullptr);
     },
     "New Awake:Comp/Hero QuietAwake"},
    {"AGivenTableIsAdoptedWithoutNew",
     [](F& f) {
       // The table reaches the module's functions through __index, so Awake is found and called,
       // while New, which would make another instance, is not.
       Lua::Table t = f.Env().DoString("return setmetatable({}, {__index = require('Comp/Hero')})")[0].As<Lua::Table>();
       LuaBehaviour* c = LuaBehaviour::AddLuaComponentWithLuaTable(f.go, "Comp/Hero", t);
       EXPECT_TRUE(c->LuaTable() == t);
     },
     "Awake:Comp/Hero"},
    {"AClassWithoutUpdateCostsNoCallsButFocusIsStillTracked",
     [](F& f) {
       // The instance has Awake as its only function, so the three frames log nothing. isFocused
       // is still kept up to date on the C++ side, in both directions.
       LuaBehaviour* c = LuaBehaviour::AddLuaComponent(f.go, "Comp/Quiet");
       f.Frame();
       f.SetFocus(false);
       f.Frame();
       EXPECT_FALSE(c->isFocused);
       f.SetFocus(true);
       f.Frame();
       EXPECT_TRUE(c->isFocused);
     },
     "QuietAwake"},
    {"AFocusChangeReachesLuaTwice",
     [](F& f) {
       // The change is reported once before the first F and a second time between U and L of that
       // frame. The frame after it is a plain F U L, so there is no third report.
       LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.Frame();
       f.TakeLog();
       f.SetFocus(false);
       f.Frame();
       f.Frame();
     },
     "Focus:false F U Focus:false L F U L"},
    {"PauseAndEscape",
     [](F& f) {
       // The pause is reported once, before the frame, and frames go on running after it. Escape
       // is handled between Update and LateUpdate, in the frame of the key press only.
       LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.Frame();
       f.TakeLog();
       f.SetPause(true);
       Engine::Input::SetKey(Engine::KeyCode::Escape, true);
       f.Frame();
       f.Frame();  // still held: no second edge
     },
     "Pause:true F U Esc L F U L"},
    {"DestroyingTheComponentCallsOnDestroyAndKeepsTheRegistration",
     [](F& f) {
       LuaBehaviour* c = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.TakeLog();
       Engine::Object::Destroy(c);
       f.Frame();
       // The dead component still holds its place in the array. Adding the same path again takes
       // over that place instead of adding a second one, so the count is 1 before and after.
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), 1u);
       // Bound anew: the registered component is gone.
       LuaBehaviour* again = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       EXPECT_NE(again, nullptr);
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), 1u);
     },
     "Start F U L Destroy:true New Awake:Comp/Hero"},
    {"RemoveBehaviourLeavesTheOtherAndFinallyAnEmptyEntry",
     [](F& f) {
       LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       LuaBehaviour* quiet = LuaBehaviour::AddLuaComponent(f.go, "Comp/Quiet");
       f.TakeLog();
       // The registration goes at once, the component itself only at the end of the frame. That is
       // why the counts are checked before Frame() and the object's components after it.
       LuaBehaviour::RemoveBehaviour(f.go, "Comp/Hero");
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), 1u);
       EXPECT_EQ(LuaBehaviour::GetBehaviour(f.go, "Comp/Quiet"), quiet);
       LuaBehaviour::RemoveBehaviour(f.go, "Comp/Quiet");
       LuaBehaviour::RemoveBehaviour(f.go, "Comp/Quiet");  // not registered: nothing
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), 0u);         // an empty array, not none
       f.Frame();
       EXPECT_TRUE(f.go->GetComponents<LuaBehaviour>().empty());
     },
     "Start F U L Destroy:true"},  // Destroy takes effect at the end of the frame
    {"RemoveBehavioursWithoutDestroyKeepsTheObject",
     [](F& f) {
       // With false the whole entry goes, hence size_t(-1) and not 0, and so do the components,
       // while the object lives on and no template is released.
       LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.TakeLog();
       LuaBehaviour::RemoveBehaviours(f.go, false);
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), size_t(-1));
       f.Frame();
       EXPECT_FALSE(f.go->IsDestroyed());
       EXPECT_TRUE(f.released.empty());
     },
     "Start F U L Destroy:true"},
    {"RemoveBehavioursWithDestroyReleasesTheTemplateAndTheNextCreateInstantiates",
     [](F& f) {
       // The second Create finds the object recorded for this template name and only adds
       // Comp/Quiet to it. Removal with true destroys that object, drops the record and releases
       // one reference, although two components were on it. The last Create therefore instantiates
       // again, which makes two entries in instantiated.
       Engine::Ref<Engine::GameObject> made = LuaBehaviour::Create("prefabs/hero", "Comp/Hero");
       ASSERT_TRUE(made);
       EXPECT_EQ(LuaBehaviour::Create("prefabs/hero", "Comp/Quiet"), made);  // reused: one object, two paths
       EXPECT_EQ(f.Count<LuaBehaviour>(made.Get()), 2u);
       EXPECT_EQ(LuaBehaviour::GetBehaviour("prefabs/hero", "Comp/Quiet"), LuaBehaviour::GetBehaviour(made.Get(), "Comp/Quiet"));
       f.TakeLog();
       LuaBehaviour::RemoveBehaviours("prefabs/hero", true);
       f.Frame();
       EXPECT_FALSE(made);
       EXPECT_EQ(f.released, std::vector<std::string>{"prefabs/herox1"});
       EXPECT_TRUE(LuaBehaviour::Create("prefabs/hero", "Comp/Quiet"));
       EXPECT_EQ(f.instantiated, (std::vector<std::string>{"prefabs/hero", "prefabs/hero"}));
     },
     "Start F U L Destroy:true QuietAwake"},
    {"RemoveBehavioursOfAnUnregisteredObjectLeavesItAlive",
     [](F& f) {
       // None of the three calls finds an entry to work on. Destroying is tied to a registration,
       // so go survives even though true is passed.
       LuaBehaviour::RemoveBehaviours(f.go, true);
       LuaBehaviour::RemoveBehaviours("prefabs/unknown", true);
       LuaBehaviour::RemoveBehaviour("prefabs/unknown", "Comp/Hero");
       f.Frame();
       EXPECT_FALSE(f.go->IsDestroyed());
     },
     ""},
    {"DisposeWithoutDestroyDropsTablesKeepsTemplateRecords",
     [](F& f) {
       // made has a template record, go only a registration. Disposing with false makes the tables
       // nil at once, and the following frame removes the components with neither F U L nor
       // Destroy in the log. The template record stays, so the later Create returns made without a
       // second instantiation.
       Engine::Ref<Engine::GameObject> made = LuaBehaviour::Create("prefabs/hero", "Comp/Hero");
       LuaBehaviour* own = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.Frame();
       f.TakeLog();
       LuaBehaviour::DisposeLuaTable(false);
       EXPECT_TRUE(own->LuaTable().IsNil());
       f.Frame();  // destroyed at the end of the frame without any Lua call
       EXPECT_TRUE(made);
       EXPECT_TRUE(made->GetComponents<LuaBehaviour>().empty());
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), size_t(-1));
       EXPECT_EQ(LuaBehaviour::Create("prefabs/hero", "Comp/Quiet"), made);
       EXPECT_EQ(f.instantiated.size(), 1u);
       EXPECT_TRUE(f.released.empty());
     },
     "QuietAwake"},
    {"DisposeWithDestroyDestroysObjectsAndReleasesTemplates",
     [](F& f) {
       // With true the template's object goes too, its one reference is released and the record is
       // removed. As with false, Lua gets no OnDestroy call.
       Engine::Ref<Engine::GameObject> made = LuaBehaviour::Create("prefabs/hero", "Comp/Hero");
       f.TakeLog();
       LuaBehaviour::DisposeLuaTable(true);
       f.Frame();
       EXPECT_FALSE(made);
       EXPECT_EQ(f.released, std::vector<std::string>{"prefabs/herox1"});
       EXPECT_TRUE(LuaBehaviour::Registry().PrefabDic.empty());
     },
     ""},
    {"AStaleTemplateRecordMakesANewObject",
     [](F& f) {
       Engine::Ref<Engine::GameObject> first = LuaBehaviour::Create("prefabs/hero", "Comp/Quiet");
       // Destroyed without telling the registry, so the template record now names a dead object.
       // The next Create notices this, gives back the reference of that record and instantiates
       // anew.
       Engine::Object::DestroyImmediate(first.Get());
       Engine::Ref<Engine::GameObject> second = LuaBehaviour::Create("prefabs/hero", "Comp/Quiet");
       ASSERT_TRUE(second);
       EXPECT_EQ(f.instantiated.size(), 2u);
       EXPECT_EQ(f.released, std::vector<std::string>{"prefabs/herox1"});  // the dropped record's reference
       EXPECT_EQ(f.Count<LuaBehaviour>(second.Get()), 1u);
     },
     "QuietAwake QuietAwake"},
    {"AFailedInstantiationIsNotRecorded",
     [](F& f) {
       // A failed attempt gives an empty reference, one logged error and no record, so the same
       // name can be tried again and then succeeds. Having no hook at all is a separate error,
       // logged under the name of the class that was asked.
       f.failInstantiation = true;
       EXPECT_FALSE(LuaBehaviour::Create("prefabs/missing", "Comp/Hero"));
       EXPECT_EQ(f.Logged("LuaBehaviour.Create: the template prefabs/missing could not be instantiated"), 1);
       EXPECT_TRUE(LuaBehaviour::Registry().PrefabDic.empty());
       f.failInstantiation = false;
       EXPECT_TRUE(LuaBehaviour::Create("prefabs/missing", "Comp/Quiet"));
       LuaBehaviourTemplates::Instantiate = nullptr;
       EXPECT_FALSE(PreLuaBehaviour::Create("prefabs/other", "Comp/Quiet"));
       EXPECT_EQ(f.Logged("PreLuaBehaviour.Create prefabs/other: no template instantiation is configured"), 1);
     },
     "QuietAwake"},
    {"ThePopulationsNeverSeeEachOther",
     [](F& f) {
       // Each class keeps its own registry, so one path on one object gives two components. After
       // PreLuaBehaviour is disposed of, the log shows one set of frame calls, not two: only mine
       // still runs.
       LuaBehaviour* mine = LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       PreLuaBehaviour* pre = PreLuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");  // same path, other class
       EXPECT_NE(static_cast<LuaBehaviourCore*>(pre), static_cast<LuaBehaviourCore*>(mine));
       EXPECT_EQ(PreLuaBehaviour::GetBehaviour(f.go, "Comp/Hero"), pre);
       f.TakeLog();
       PreLuaBehaviour::DisposeLuaTable(false);
       f.Frame();
       EXPECT_EQ(f.Count<PreLuaBehaviour>(f.go), size_t(-1));
       EXPECT_EQ(LuaBehaviour::GetBehaviour(f.go, "Comp/Hero"), mine);
     },
     "Start F U L"},
    {"AnErrorInNewReachesTheCallerAndLeavesTheComponentUnregistered",
     [](F& f) {
       try {
         LuaBehaviour::AddLuaComponent(f.go, "Comp/Broken");
         ADD_FAILURE() << "no error";
       } catch (const Lua::Error& e) {
         EXPECT_NE(std::string(e.what()).find("no hero today"), std::string::npos);
       }
       // The component is put on the object before New runs and stays there after the error, but
       // it never gets into the array, which exists and is empty.
       EXPECT_EQ(f.go->GetComponents<LuaBehaviour>().size(), 1u);
       EXPECT_EQ(f.Count<LuaBehaviour>(f.go), 0u);
       // A New that returns 42 instead of a table is a Lua error as well, while a null object is
       // refused as an invalid argument. The frame after all this logs nothing, so the half-made
       // components call no Lua.
       EXPECT_THROW(LuaBehaviour::AddLuaComponent(f.go, "Comp/NoTable"), Lua::Error);
       EXPECT_THROW(LuaBehaviour::AddLuaComponent(nullptr, "Comp/Hero"), std::invalid_argument);
       f.Frame();
     },
     ""},
    {"AnInactiveObjectsComponentWakesAgainOnActivation",
     [](F& f) {
       // The add call runs New and Awake even though the object is inactive; the frame after it
       // logs nothing, because the engine does not step the component yet.
       f.go->SetActive(false);
       LuaBehaviour::AddLuaComponent(f.go, "Comp/Hero");
       f.Frame();
       f.go->SetActive(true);  // the engine's own creation call: Init and Awake again, same instance
     },
     "New Awake:Comp/Hero Awake:Comp/Hero"},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LuaBehaviourCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The memory check: after how much time it collects, given the frames' rates.
TEST_F(LuaBehaviourTest, TheMemoryCheckCollectsAfterAMinuteOfFastFramesOrTenMinutesInAnyCase) {
  // A row gives the frame times and the game time after which the collection is due. It comes once
  // more than 60 s have passed and the last frames were a run of fast ones, or past 600 s whatever
  // the rate. With 1/32 s frames 1920 of them make exactly 60 s, which is not yet enough; the next
  // one gives 60.03125.
  struct GcCase {
    const char* name;
    float fast, slow;  // frame times: every tenth frame is `slow`
    // Negative: no exact time is expected, only one between 600 and 601 s.
    double collectsAfter;
  };
  // 1/32 s frames are 32 fps (fast); 0.5 s frames are 2 fps; the sums are exact in float.
  const GcCase cases[] = {
      {"fast", 1.f / 32, 1.f / 32, 60.03125},  // the first frame past 60 s
      {"slow", 0.5f, 0.5f, 600.5},             // the first frame past 600 s
      {"a slow frame in every ten", 1.f / 32, 0.25f, -1},  // the run never reaches 10
  };
  auto* c = LuaBehaviour::AddLuaComponent(go, "comp/quiet");
  ASSERT_TRUE(c);
  // A value other than 0, so that the 0 checked after the frame proves a reset.
  c->lastGcTimer = 42.f;
  Frame();
  EXPECT_EQ(c->lastGcTimer, 0.f) << "starting resets the timer";
  EXPECT_EQ(c->continuefullFrameCount, 10);
  EXPECT_EQ(c->intervalTimer, 60);
  EXPECT_EQ(c->intervalTimerForce, 600);
  // GCHandle works from this static value, which the loop below sets by hand, so it is put back at
  // the end.
  const float saved = Engine::Time::deltaTime;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const int collections = Engine::GC::CollectionCount();
    const int unloads = Engine::Resources::UnloadRequestCount();
    double elapsed = 0;
    int frame = 0;
    // GCHandle is called directly, without engine frames. The limit of 700 s ends the loop if no
    // collection happens, and the checks after it then fail.
    while (Engine::GC::CollectionCount() == collections && elapsed < 700) {
      // Frames 10, 20, 30 and so on take the slow time, so in the third row at most nine fast
      // frames follow each other. Ten frames last 9/32 + 0.25 = 0.53125 s there.
      Engine::Time::deltaTime = (++frame % 10 == 0) ? k.slow : k.fast;
      elapsed += Engine::Time::deltaTime;
      c->GCHandle();
    }
    EXPECT_FLOAT_EQ(c->m_FPS, 1.f / Engine::Time::deltaTime);
    EXPECT_EQ(Engine::GC::CollectionCount(), collections + 1);
    EXPECT_EQ(Engine::Resources::UnloadRequestCount(), unloads + 1) << "unused assets go first";
    if (k.collectsAfter > 0) EXPECT_DOUBLE_EQ(elapsed, k.collectsAfter);
    else EXPECT_TRUE(elapsed > 600 && elapsed < 601) << elapsed;
    EXPECT_EQ(c->lastGcTimer, 0.f);
    EXPECT_EQ(c->continuefullFrameCount, 10);
  }
  Engine::Time::deltaTime = saved;
}

TEST_F(LuaBehaviourTest, ATableOfADisposedEnvironmentIsNeverCalled) {
  LuaBehaviour::AddLuaComponent(go, "Comp/Hero");
  Frame();
  // Taken out of the registry, as a component kept across a restart would be.
  LuaBehaviour::Registry().BehaviourList.clear();
  // The component still holds its table of this environment when the new one is made, which is the
  // state that a restart would leave it in.
  LuaModule::Instance()._luaEnv->Dispose();
  LuaModule::ReCreate();
  Frame();
  Frame();
  EXPECT_EQ(log.Count("LuaBehaviour Comp/Hero on 'actor': its Lua environment has been disposed", Engine::LogType::Error), 1);
  Engine::Object::Destroy(go);
  Frame();
  // Two frames and the destruction came after the restart, and the error was logged once in all:
  // later calls, OnDestroy included, are dropped silently.
  EXPECT_EQ(log.Count("its Lua environment has been disposed"), 1);
}

// The constructor makes a new object named after the class and puts the component on it, without a
// path and without registering it. Setting LuaPath afterwards only stores the text and loads no
// module.
TEST_F(LuaBehaviourTest, TheLuaConstructorMakesAComponentThatIsNeverSetUp) {
  auto r = Env().DoString(R"(
    local c = Halvorn.LuaBehaviour()
    c.LuaPath = 'Comp/Hero'
    local p = Halvorn.PreLuaBehaviour.New()
    return c.LuaPath, c.isFocused, c.LuaTable == nil, c.gameObject.name,
           Halvorn.LuaBehaviour.GetBehaviours(c.gameObject) == nil, p.LuaPath, p.gameObject.name)");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].As<std::string>(), "Comp/Hero");
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>()) << "no instance: New never ran";
  EXPECT_EQ(r[3].As<std::string>(), "Halvorn.LuaBehaviour");
  EXPECT_TRUE(r[4].As<bool>()) << "not registered";
  EXPECT_EQ(r[5].As<std::string>(), "");
  EXPECT_EQ(r[6].As<std::string>(), "Halvorn.PreLuaBehaviour");
  r.clear();
  Frame();
  // c and p were locals of a finished chunk, so Lua may collect its side of them here. The frame
  // after that must still call no Lua.
  Env().DoString("collectgarbage(); collectgarbage()");
  Frame();
  EXPECT_EQ(TakeLog(), "") << "no Lua call reached the module";
}

// Goes through the bindings for the same operations as the cases above. BehaviourList can be
// replaced from Lua: with an empty table GetBehaviours finds nothing, and putting the old list
// back makes the component known again. Renaming LuaPath does not get in the way of
// RemoveBehaviours, which is given the object. A failed assert in the chunk raises a Lua error and
// so fails the test.
TEST_F(LuaBehaviourTest, LuaUsesTheStaticOperationsAndTheRegistries) {
  Env().DoString(R"(
    local LB = Halvorn.LuaBehaviour
    local go = Engine.GameObject.New('lua-made')
    local c = LB.AddLuaComponent(go, 'Comp/Hero')
    assert(c.LuaPath == 'Comp/Hero' and c.isFocused == true)
    assert(getmetatable(c.LuaTable).__index == require('Comp/Hero'))
    assert(LB.AddLuaComponentWithLuaTable(go, 'Comp/Hero', nil) == c)
    assert(#LB.GetBehaviours(go) == 1 and LB.GetBehaviours('nothing') == nil)
    assert(LB.GetBehaviour(go, 'Comp/Hero') == c)
    local list = LB.BehaviourList
    assert(list[go]['Comp/Hero'] == c)
    assert(Halvorn.PreLuaBehaviour.GetBehaviours(go) == nil)
    LB.Behaviours = { group = { hero = c } }
    assert(LB.Behaviours.group.hero == c)
    LB.BehaviourList = {}
    assert(LB.GetBehaviours(go) == nil)
    LB.BehaviourList = list
    assert(LB.GetBehaviour(go, 'Comp/Hero') == c)
    c.LuaPath = 'renamed'
    LB.RemoveBehaviours(go, true)
    LOG = {}
  )");
  Frame();
  // true was passed to RemoveBehaviours, so the object itself is gone after the frame, not only
  // its component.
  EXPECT_EQ(Engine::GameObject::Find("lua-made"), nullptr);
  // Destroy takes effect at the end of the frame: it still runs that frame, then "OnDestroy".
  EXPECT_EQ(TakeLog(), "Start F U L Destroy:true");
}

}  // namespace
}  // namespace Halvorn::AppTest
