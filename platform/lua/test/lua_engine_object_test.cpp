/*
 * Hands a C++ engine object to Lua and checks what scripts and C++ see of it while it lives and
 * after it is freed. The fixture owns the Probe through a unique_ptr and publishes it to a fresh
 * Lua state as the global `probe`, so resetting or replacing that pointer stands for the engine
 * destroying the object. Bindings are registered once for the suite, and two of the bound
 * functions report what they were given through the static fields of Receiver.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/lua/Class.h"
#include "platform/lua/State.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

struct Probe : Engine::Object {
  int Poke() { return ++pokes; }
  int pokes = 0;
};

struct Receiver {
  // Static because the bound lambdas capture nothing. Values carry over from one test to the next,
  // so a test must first store something that differs from what it expects.
  static inline Probe* lastPointer = nullptr;
  static inline bool lastRefAlive = true;
};

class LuaEngineObject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lua::Class<Probe>("Test.Probe")
        .Method("Poke", &Probe::Poke)
        .Property("name", [](const Probe& p) { return p.name; });
    Lua::Namespace("Test.Probes")
        .Function("TakePointer", [](Probe* p) { Receiver::lastPointer = p; })
        .Function("TakeRef", [](Engine::Ref<Probe> r) { Receiver::lastRefAlive = static_cast<bool>(r); })
        .Function("TakeObject", [](Probe& p) { return p.pokes; });
  }

  void SetUp() override {
    probe = std::make_unique<Probe>();
    probe->name = "probe";
    s.Global("probe", probe.get());
  }

  std::string ErrorOf(const std::string& code) { return LuaTest::ErrorOf(s, code); }

  // Declared before `probe`, so the Probe is destroyed first and the state closes after it.
  Lua::State s;
  std::unique_ptr<Probe> probe;
};

TEST_F(LuaEngineObject, AliveObjectIsUsable) {
  auto r = s.DoString("return probe:Poke(), probe.name, IsNull(probe), IsNull(nil), IsNull(1), tostring(probe)");
  EXPECT_EQ(r[0].As<int>(), 1);
  EXPECT_EQ(r[1].As<std::string>(), "probe");
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_FALSE(r[4].As<bool>());
  EXPECT_EQ(r[5].As<std::string>(), "Test.Probe: probe");
  // The count seen from C++ shows that Lua called this very object, not a copy.
  EXPECT_EQ(probe->pokes, 1);
}

TEST_F(LuaEngineObject, SameObjectGivesTheSameUserdata) {
  s.Global("again", probe.get());
  s.Global("asRef", Engine::Ref<Probe>(probe.get()));
  EXPECT_TRUE(s.DoString("return rawequal(probe, again) and rawequal(probe, asRef)")[0].As<bool>());
}

TEST_F(LuaEngineObject, DestroyedObjectReadsAsDestroyedNotAsFreedMemory) {
  s.DoString("keep = probe");
  probe.reset();  // the engine destroyed and freed it; Lua still holds the userdata
  EXPECT_TRUE(s.DoString("return IsNull(keep)")[0].As<bool>());
  // Equal positions mean that the first "attempt" in the message opens this phrase. Both searches
  // would also agree on npos, which the next check rules out.
  EXPECT_EQ(ErrorOf("keep:Poke()").find("attempt to use a destroyed Test.Probe"), ErrorOf("keep:Poke()").find("attempt"));
  EXPECT_NE(ErrorOf("keep:Poke()").find("attempt to use a destroyed Test.Probe"), std::string::npos);
  EXPECT_NE(ErrorOf("return keep.name").find("attempt to use a destroyed Test.Probe"), std::string::npos);
  EXPECT_NE(ErrorOf("local f = keep.Poke").find("destroyed"), std::string::npos);
  EXPECT_EQ(s.DoString("return tostring(keep)")[0].As<std::string>(), "Test.Probe: destroyed");
  // Where a pointer or handle is taken, a destroyed object is null; where the object is needed,
  // an error.
  Receiver::lastPointer = reinterpret_cast<Probe*>(1);
  s.DoString("Test.Probes.TakePointer(keep)");
  EXPECT_EQ(Receiver::lastPointer, nullptr);
  s.DoString("Test.Probes.TakeRef(keep)");
  EXPECT_FALSE(Receiver::lastRefAlive);
  EXPECT_NE(ErrorOf("Test.Probes.TakeObject(keep)").find("destroyed"), std::string::npos);
  // C++ reading it back gets null, never the freed object.
  EXPECT_EQ(s.Global<Probe*>("keep"), nullptr);
  EXPECT_FALSE(s.Global<Engine::Ref<Probe>>("keep"));
}

TEST_F(LuaEngineObject, PushingADestroyedHandleGivesNil) {
  Engine::Ref<Probe> ref(probe.get());
  probe.reset();
  s.Global("gone", ref);
  EXPECT_TRUE(s.DoString("return gone == nil")[0].As<bool>());
}

TEST_F(LuaEngineObject, NewObjectsGetNewUserdata) {
  s.DoString("old = probe");
  // The new Probe is built before the assignment frees the old one, so the two cannot share an
  // address.
  probe = std::make_unique<Probe>();
  s.Global("fresh", probe.get());
  EXPECT_FALSE(s.DoString("return rawequal(old, fresh)")[0].As<bool>());
  EXPECT_TRUE(s.DoString("return IsNull(old) and not IsNull(fresh)")[0].As<bool>());
}

}  // namespace
