// The Lua surface of Util's conversions, scene objects, device facts and leak report.
#include <gtest/gtest.h>

#include "app/test/AppFixture.h"
#include "core/Util.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/NetworkInterface.h"
#include "platform/lua/Error.h"

namespace Halvorn::AppTest {
namespace {

// Runs the Lua bindings of Util inside the application fixture. The scripts return several values
// at once, and the checks read them by position, so the order in a return statement and the
// indexes below it must change together.
class UtilConvertLuaTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterUtilConvertLua();
  }
  // The provider and lastData are static, so they are reset here or the next test would inherit a
  // faked network and an old snapshot.
  void TearDown() override {
    Engine::NetworkInterface::IPv6Provider = nullptr;
    Util::lastData.reset();
    AppFixture::TearDown();
  }
  std::vector<Lua::Value> Run(const std::string& code) { return LuaModule::Instance()._luaEnv->DoString(code); }
  // Returns a fixed text when nothing is raised, so a missing error shows up as a failed search
  // for the expected message.
  std::string ErrorOf(const std::string& code) {
    try {
      Run(code);
    } catch (const Lua::Error& e) {
      return e.Message();
    }
    return "(no error)";
  }
};

TEST_F(UtilConvertLuaTest, ConversionsAndRandomNumbers) {
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and Float cuts 1.125 to 1.12.
  // 3e9 does not fit in 32 bits, hence Long. With whole numbers Random leaves out its upper bound,
  // so (0, 1) gives 0, yet equal bounds return that number. A Chinese character counts as 2 and a
  // letter as 1, making 5 in all; with a limit of 3 a second Chinese character would reach 4, so
  // only the first is kept.
  auto r = Run(R"(
    local U = Halvorn.Util
    return U.Int(2.5), U.Int(3.5), U.Int(nil), U.Int(" 12 "), U.Int(true), U.Long(3e9),
           U.Float(1.125), U.Random(3, 3), U.Random(0, 1), U.Uid("a_b_c"), U.GetGBLength("中文a"),
           U.GetStringByLimit("中文a", 3)
  )");
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0].As<int>(), 2);
  EXPECT_EQ(r[1].As<int>(), 4);
  EXPECT_EQ(r[2].As<int>(), 0);
  EXPECT_EQ(r[3].As<int>(), 12);
  EXPECT_EQ(r[4].As<int>(), 1);
  EXPECT_EQ(r[5].As<int64_t>(), 3000000000);
  EXPECT_EQ(r[6].As<float>(), 1.12f);
  EXPECT_EQ(r[7].As<int>(), 3);
  EXPECT_EQ(r[8].As<int>(), 0);
  EXPECT_EQ(r[9].As<std::string>(), "c");
  EXPECT_EQ(r[10].As<int>(), 5);
  EXPECT_EQ(r[11].As<std::string>(), "中");
  // Fractional bounds select the float form, whose range check here allows both ends.
  const float f = Run("return Halvorn.Util.Random(0.25, 0.5)")[0].As<float>();
  EXPECT_GE(f, 0.25f);
  EXPECT_LE(f, 0.5f);
  // A number with a fraction is rounded, but a string with one is refused.
  EXPECT_NE(ErrorOf("Halvorn.Util.Int('1.5')").find("not in a correct format"), std::string::npos);
  EXPECT_NE(ErrorOf("Halvorn.Util.Random(2, 1)").find("greater than max"), std::string::npos);
  EXPECT_NE(ErrorOf("Halvorn.Util.GetStringByLimit('x', -1)").find("negative limit"), std::string::npos);
}

TEST_F(UtilConvertLuaTest, SceneObjectsFromLua) {
  // Child accepts an object or a transform and follows a path with slashes; a name that isn't
  // found gives nil. Peer searches from the parent, so b finds itself. b is two levels below root,
  // so its layer shows that SetObjLayer reaches all the way down.
  auto r = Run(R"(
    local U = Halvorn.Util
    local root = Engine.GameObject.New("root")
    local a = Engine.GameObject.New("a")
    a.transform:SetParent(root.transform)
    local b = Engine.GameObject.New("b")
    b.transform:SetParent(a.transform)
    U.SetObjLayer(root, 4)
    return U.Child(root, "a/b") == b, U.Child(root.transform, "a") == a, U.Peer(b, "b") == b,
           U.Child(root, "zz"), b.layer
  )");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_TRUE(r[3].IsNil());
  EXPECT_EQ(r[4].As<int>(), 4);
  EXPECT_NE(ErrorOf("Halvorn.Util.Child(nil, 'a')").find("no object"), std::string::npos);
  EXPECT_NE(ErrorOf("Halvorn.Util.Peer(Engine.GameObject.New('lone'), 'a')").find("has no parent"), std::string::npos);
  Run("Halvorn.Util.ClearChild(Engine.GameObject.Find('root').transform)");
  // The children are destroyed at the end of the frame, so they are counted only after one has
  // run.
  Frames(1);
  EXPECT_EQ(Run("return Engine.GameObject.Find('root').transform.childCount")[0].As<int>(), 0);
}

TEST_F(UtilConvertLuaTest, RaycastRecordFromLua) {
  auto go = Engine::GameObject::Create("wall");
  go->transform()->SetPosition({0, 0, 3});
  go->AddComponent<Engine::BoxCollider>();
  // The box is 1 wide around z 3, so its near face is at 2.5, where the ray hits. A miss still
  // returns a record, with distance 0 and no collider, so scripts must test the collider and not
  // the record.
  auto r = Run(R"(
    local hit = Halvorn.Util.RaycastLine(Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 1))
    local miss = Halvorn.Util.RaycastLine(Engine.Vector3(0, 0, 0), Engine.Vector3(0, 1, 0))
    return hit.distance, hit.point.z, hit.collider.gameObject.name, miss.distance, miss.collider
  )");
  EXPECT_NEAR(r[0].As<float>(), 2.5f, 1e-4f);
  EXPECT_NEAR(r[1].As<float>(), 2.5f, 1e-4f);
  EXPECT_EQ(r[2].As<std::string>(), "wall");
  EXPECT_EQ(r[3].As<float>(), 0.f);
  EXPECT_TRUE(r[4].IsNil());
}

TEST_F(UtilConvertLuaTest, DeviceFactsClickAndLeakSnapshots) {
  Engine::NetworkInterface::IPv6Provider = [] { return false; };
  // The first snapshot has no baseline, so its leak count is 0 although its memory figure is
  // filled in. It is stored in lastData, and CurrentData stays nil.
  auto r = Run(R"(
    local U = Halvorn.Util
    U.Click = function() end
    local clickKept = type(U.Click) == "function"
    U.GetStartMemoryLeakCheck()
    return U.GetDeviceOS(), U.GetLocalIP(1), U.GetDeviceAdId(), clickKept, U.lastData.PotentialLeakCount,
           U.lastData.Memroy > 0, U.CurrentData, U.GetMonoUsedSize() > 0
  )");
  EXPECT_EQ(r[0].As<std::string>(), "Android");
  EXPECT_TRUE(r[1].IsNil());
  EXPECT_TRUE(r[2].IsNil());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_EQ(r[4].As<int>(), 0);
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_TRUE(r[6].IsNil());
  EXPECT_TRUE(r[7].As<bool>());
  // Click still holds a function of the environment being replaced. Calling it after that
  // environment is disposed would reach into a closed Lua state, so it must read as nil from the
  // new one.
  LuaModule::ReCreate();
  Frames(3);  // the old environment is disposed two frames later
  EXPECT_TRUE(Run("return Halvorn.Util.Click")[0].IsNil()) << "a callback of a disposed environment";
  // Assigning nil must be accepted even when no callback is set.
  Run("Halvorn.Util.Click = nil");
}

}  // namespace
}  // namespace Halvorn::AppTest
