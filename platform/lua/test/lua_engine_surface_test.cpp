/*
 * Drives the engine's Lua API from scripts and confirms the effects from both sides: values
 * returned to Lua and state read back through the C++ classes. The bindings and the Mover test
 * component are registered once for the suite, while each test gets its own Lua state and
 * FrameDriver. Objects that one chunk must leave for a later one are stored in Lua globals or
 * found again by name. Frame-dependent behaviour, such as delayed destruction and delta time,
 * advances only when a test calls driver.Step.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/lua/Class.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

// Minimal component with one number to follow. CopyFrom carries `moves` to a copy, which the
// Instantiate test relies on when it expects the clone to show 4.
struct Mover : Engine::Component {
  void CopyFrom(const Mover& source) { moves = source.moves; }
  int moves = 0;
};

class LuaEngineSurface : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    Lua::RegisterEngineLua();  // a second call changes nothing
    // Two separate names: "Mover" is what scripts pass to AddComponent and GetComponent, while
    // "Test.Mover" names the Lua class that exposes `moves`. Base makes inherited members such as
    // gameObject and enabled reachable.
    Engine::ComponentRegistry::Register<Mover>("Mover");
    Lua::Class<Mover>("Test.Mover").Base<Engine::Component>().Field("moves", &Mover::moves);
  }
  // Frame state and quitRequested are static and outlive a test, so they are reset on both sides
  // of it; otherwise a Quit in one test would still be seen by the next.
  void SetUp() override { Engine::FrameDriver::Reset(); }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    Engine::Application::quitRequested = false;
  }

  // Keeps only the first result of the chunk. Tests that need several results call DoString
  // themselves.
  template <class T = Lua::Value>
  T Run(const std::string& code) {
    return s.DoString(code)[0].As<T>();
  }

  Lua::State s;
  Engine::FrameDriver driver;
};

TEST_F(LuaEngineSurface, GameObjectsFromLua) {
  auto r = s.DoString("local go = Engine.GameObject.New('hero') go:SetActive(false) "
                      "return go.name, go.activeSelf, Engine.GameObject.Find('hero'), go:GetInstanceID()");
  EXPECT_EQ(r[0].As<std::string>(), "hero");
  EXPECT_FALSE(r[1].As<bool>());
  EXPECT_TRUE(r[2].IsNil());  // Find sees active objects only
  s.DoString("local go = Engine.GameObject.New('other') go.name = 'renamed' go.tag = 'Player'");
  // Looking up the new name in C++ proves that the assignment in Lua reached the engine object and
  // that Find goes by the current name.
  auto* found = Engine::GameObject::Find("renamed");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->tag, "Player");
  // The two lookups push the same object separately and must still yield one userdata, so scripts
  // can compare objects or use them as table keys.
  EXPECT_TRUE(Run<bool>("return rawequal(Engine.GameObject.Find('renamed'), Engine.GameObject.Find('renamed'))"));
  EXPECT_EQ(Run<std::string>("return Engine.GameObject.New().name"), "New Game Object");
}

TEST_F(LuaEngineSurface, ComponentsByTypeName) {
  // `moves` is written through the userdata from AddComponent and read through the one from
  // GetComponent. An unknown type name gives nil, not an error.
  auto r = s.DoString("local go = Engine.GameObject.New('host') local m = go:AddComponent('Mover') m.moves = 3 "
                      "local again = go:GetComponent('Mover') "
                      "return rawequal(m, again), again.moves, rawequal(m.gameObject, go), go:GetComponent('Nope'), "
                      "m.enabled");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int>(), 3);
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_TRUE(r[3].IsNil());
  EXPECT_TRUE(r[4].As<bool>());
  auto* host = Engine::GameObject::Find("host");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetComponent<Mover>()->moves, 3);
}

TEST_F(LuaEngineSurface, TransformsAndVectors) {
  auto r = s.DoString(
      "local parent = Engine.GameObject.New('parent') local child = Engine.GameObject.New('child') "
      "parent.transform.position = Engine.Vector3(10, 0, 0) "
      "child.transform:SetParent(parent.transform, false) "
      "child.transform.localPosition = Engine.Vector3.New(1, 2, 3) "
      "local p = child.transform.position "
      "return p.x, p.y, p.z, parent.transform.childCount, rawequal(child.transform.parent, parent.transform), "
      "tostring(p)");
  // The parent stands at (10, 0, 0) and the child's local position is (1, 2, 3), so the world
  // position is (11, 2, 3). The local position is set after SetParent, so nothing the child had
  // before matters.
  EXPECT_FLOAT_EQ(r[0].As<float>(), 11.f);
  EXPECT_FLOAT_EQ(r[1].As<float>(), 2.f);
  EXPECT_FLOAT_EQ(r[2].As<float>(), 3.f);
  EXPECT_EQ(r[3].As<int>(), 1);
  EXPECT_TRUE(r[4].As<bool>());
  EXPECT_EQ(r[5].As<std::string>(), "(11.00, 2.00, 3.00)");
  r = s.DoString("local a, b = Engine.Vector3(1, 2, 3), Engine.Vector3(1, 1, 1) "
                 "local c = (a - b) * 2 + 2 * b / 2 local d = -a "
                 "return c.x, c.y, c.z, d.z, a == Engine.Vector3(1, 2, 3), a == b, Engine.Vector3.Dot(a, b), "
                 "Engine.Vector3.up.y, Engine.Vector3().magnitude");
  // a - b is (0, 1, 2), doubled (0, 2, 4); 2 * b / 2 is (1, 1, 1); the sum is (1, 3, 5). The
  // number is accepted on either side of the vector.
  EXPECT_FLOAT_EQ(r[0].As<float>(), 1.f);
  EXPECT_FLOAT_EQ(r[1].As<float>(), 3.f);
  EXPECT_FLOAT_EQ(r[2].As<float>(), 5.f);
  EXPECT_FLOAT_EQ(r[3].As<float>(), -3.f);
  EXPECT_TRUE(r[4].As<bool>());
  EXPECT_FALSE(r[5].As<bool>());
  // 1*1 + 2*1 + 3*1 = 6.
  EXPECT_FLOAT_EQ(r[6].As<float>(), 6.f);
  EXPECT_FLOAT_EQ(r[7].As<float>(), 1.f);
  EXPECT_FLOAT_EQ(r[8].As<float>(), 0.f);
  // A position read is a copy: changing it does not move the object until assigned back.
  EXPECT_FLOAT_EQ(Run<float>("local go = Engine.GameObject.New('c') local p = go.transform.position p.x = 5 "
                             "return go.transform.position.x"),
                  0.f);
  // A quarter turn about y carries the z axis onto the x axis, so x becomes 1.
  EXPECT_FLOAT_EQ(Run<float>("local q = Engine.Quaternion.Euler(0, 90, 0) return (q * Engine.Vector3(0, 0, 1)).x"), 1.f);
  EXPECT_NE(LuaTest::ErrorOf(s, "return Engine.Vector3(1, 2, 3) * 'x'").find("no overload of '__mul'"),
            std::string::npos);
}

TEST_F(LuaEngineSurface, DestroyTakesEffectAtTheEndOfTheFrame) {
  // `go` is a global so that the later chunks can still reach the object after the frame has
  // ended.
  s.DoString("go = Engine.GameObject.New('doomed') Engine.Object.Destroy(go)");
  EXPECT_FALSE(Run<bool>("return IsNull(go)"));  // still usable this frame
  driver.Step(0.016);
  EXPECT_TRUE(Run<bool>("return IsNull(go)"));
  EXPECT_NE(LuaTest::ErrorOf(s, "go:SetActive(true)").find("attempt to use a destroyed Engine.GameObject"),
            std::string::npos);
  EXPECT_NE(LuaTest::ErrorOf(s, "return go.transform").find("destroyed"), std::string::npos);
  s.DoString("Engine.Object.Destroy(go) Engine.Object.Destroy(nil)");  // destroying again is harmless
  // The transform is fetched before the destruction, because reading it from a destroyed object
  // raises an error. It must become null together with its object.
  s.DoString("now = Engine.GameObject.New('now') local t = now.transform Engine.Object.DestroyImmediate(now) "
             "gone = IsNull(now) and IsNull(t)");
  EXPECT_TRUE(s.Global<bool>("gone"));
}

TEST_F(LuaEngineSurface, InstantiateCopiesObjectsAndTemplates) {
  auto r = s.DoString("local original = Engine.GameObject.New('orig') original:AddComponent('Mover').moves = 4 "
                      "local copy = Engine.Object.Instantiate(original) "
                      "local parent = Engine.GameObject.New('p') "
                      "local under = Engine.Object.Instantiate(original, parent.transform) "
                      "return copy.name, copy:GetComponent('Mover').moves, rawequal(under.transform.parent, parent.transform)");
  // The clone's name gets a suffix, so a lookup of "orig" does not mean the clone.
  EXPECT_EQ(r[0].As<std::string>(), "orig(Clone)");
  EXPECT_EQ(r[1].As<int>(), 4);
  EXPECT_TRUE(r[2].As<bool>());
  std::string error;
  // On failure `error` holds the reason, which the assertion prints. The template has one child,
  // hence the childCount of 1 below.
  auto tmpl = Engine::GameObjectTemplate::FromJson(R"({"name": "tree", "children": [{"name": "leaf"}]})", error);
  ASSERT_TRUE(tmpl) << error;
  s.Global("template", tmpl);
  EXPECT_EQ(Run<int>("return Engine.Object.Instantiate(template).transform.childCount"), 1);
  EXPECT_NE(LuaTest::ErrorOf(s, "Engine.Object.Instantiate(1)").find("no overload of 'Instantiate'"),
            std::string::npos);
}

TEST_F(LuaEngineSurface, TimeApplicationAndDebug) {
  // One step of 0.25 gives deltaTime a known value; at the time scale of 1 it comes through
  // unchanged.
  driver.Step(0.25);
  auto r = s.DoString("return Engine.Time.deltaTime, Engine.Time.frameCount, Engine.Time.timeScale");
  EXPECT_FLOAT_EQ(r[0].As<float>(), 0.25f);
  // Compared with the engine's own counter, not a literal, so the test does not depend on where
  // counting starts.
  EXPECT_EQ(r[1].As<int64_t>(), Engine::Time::frameCount);
  EXPECT_FLOAT_EQ(r[2].As<float>(), 1.f);
  s.DoString("Engine.Time.timeScale = 0.5");
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 0.5f);
  EXPECT_NE(LuaTest::ErrorOf(s, "Engine.Time.timeScale = -1").find("timeScale must be a finite number >= 0"),
            std::string::npos);
  // The rejected write must leave the earlier 0.5 in place.
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 0.5f);
  EXPECT_NE(LuaTest::ErrorOf(s, "Engine.Time.deltaTime = 1").find("read-only"), std::string::npos);

  // The platform reported here is Android. Both sides are read through Lua as integers, so the
  // enum's number is not repeated in the test.
  EXPECT_EQ(Run<int>("return Engine.Application.platform"), Run<int>("return Engine.RuntimePlatform.Android"));
  s.DoString("Engine.Application.Quit()");
  EXPECT_TRUE(Engine::Application::quitRequested);

  // Must exist before the Log calls it is to record. The number and nil arrive as the texts "12"
  // and "nil".
  Engine::LogCapture log;
  s.DoString("Engine.Debug.Log('hello') Engine.Debug.LogWarning(12) Engine.Debug.LogError(nil)");
  EXPECT_EQ(log.Count("hello", Engine::LogType::Log), 1);
  EXPECT_EQ(log.Count("12", Engine::LogType::Warning), 1);
  EXPECT_EQ(log.Count("nil", Engine::LogType::Error), 1);
}

}  // namespace
