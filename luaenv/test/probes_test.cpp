// The runtime probes: frame-rate and particle overlays, the garbage maker, the sound starter,
// the editor grid and the Lua byte scrambler.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/test/AppFixture.h"
#include "luaenv/DrawLine.h"
#include "luaenv/FPS.h"
#include "luaenv/GetParticleCount.h"
#include "luaenv/LuaModule.h"
#include "luaenv/LuaObfuscate.h"
#include "luaenv/ObjectSizeTest.h"
#include "luaenv/PlaySoundById.h"
#include "luaenv/Probes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GUI.h"
#include "platform/engine/Gizmos.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Time.h"

namespace Halvorn::AppTest {
namespace {

using Engine::GameObject;

class ProbesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Registration by name is what lets tests add these components from a string, and the Lua
    // registration puts ObjectSizeTest within reach of chunks.
    RegisterProbeComponents();
    RegisterProbesLua();
  }
  void TearDown() override {
    // Drawn lines are kept in static state, so they are dropped here; DrawLineGrid relies on
    // starting with none.
    Engine::Gizmos::Clear();
    AppFixture::TearDown();
  }
};

TEST_F(ProbesTest, FpsOverlayAtASteadyRate) {
  FPS* fps = GameObject::Create("fps")->AddComponent<FPS>().Get();
  // 30 frames of 0.02 s make 0.6 s, which is still inside the first window. The second batch
  // brings the total to 1.2 s and closes it, giving 1 / 0.02 = 50.
  Frames(30, 0.02);
  EXPECT_EQ(fps->fpsFormat, "") << "empty until the first window has passed";
  Frames(3, 0.0);  // frames of no time count for nothing (no division by zero)
  Frames(30, 0.02);
  EXPECT_EQ(fps->fpsFormat, "50.00FPS");
  EXPECT_EQ(fps->minfps, "50.00Min FPS");
  const auto labels = Engine::GUI::Labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "50.00FPS");
  EXPECT_EQ(labels[0].position, Engine::Rect(0, 0, 400, 800));
  // The second label has the same size and starts 80 lower, so the two texts do not cover each
  // other.
  EXPECT_EQ(labels[1].position, Engine::Rect(0, 80, 400, 800));
  EXPECT_EQ(labels[1].style.fontSize, 60);
  EXPECT_EQ(labels[1].style.normal.textColor, Engine::Color::red);
}

TEST_F(ProbesTest, FpsOverlayShowsTheLongestFrame) {
  FPS* fps = GameObject::Create("fps")->AddComponent<FPS>().Get();
  Frames(1, 0.02);  // starts the component
  Frames(20, 0.02);
  // The lowest rate comes from the single longest frame and not from an average: 1 / 0.1 = 10. The
  // 40 frames after it add 0.8 s so that the window holding it can close.
  Frames(1, 0.1);
  Frames(40, 0.02);
  EXPECT_EQ(fps->minfps, "10.00Min FPS");
}

TEST_F(ProbesTest, FpsOverlayAtTimeScaleZero) {
  Engine::Time::timeScale = 0.f;
  FPS* fps = GameObject::Create("fps")->AddComponent<FPS>().Get();
  // 60 frames of 0.02 s let 1.2 s of real time pass, so the window closes even though scaled time
  // stands still. The average is multiplied down to zero, while the minimum uses the real frame
  // length, 1 / 0.02 = 50.
  Frames(60, 0.02);
  EXPECT_EQ(fps->fpsFormat, "0.00FPS") << "frames are counted in real time, weighed by the time scale";
  EXPECT_EQ(fps->minfps, "50.00Min FPS");
}

TEST_F(ProbesTest, ParticleCountOverlayCountsSystemsUnderActiveRoots) {
  GameObject* root = GameObject::Create("root").Get();
  GameObject* off = GameObject::Create("inactive child").Get();
  off->transform()->SetParent(root->transform());
  auto* underOff = off->AddComponent<Engine::ParticleSystem>().Get();
  off->SetActive(false);
  GameObject* hiddenRoot = GameObject::Create("hidden root").Get();
  auto* underHidden = hiddenRoot->AddComponent<Engine::ParticleSystem>().Get();
  auto* plain = root->AddComponent<Engine::ParticleSystem>().Get();
  underOff->Emit(3);
  underHidden->Emit(100);
  plain->Emit(4);
  hiddenRoot->SetActive(false);
  // The overlay collects its systems while it is being added, before any frame runs, so the three
  // systems above must exist by now and the later one is left out.
  GetParticleCount* overlay = GameObject::Create("overlay")->AddComponent<GetParticleCount>().Get();
  EXPECT_EQ(GetParticleCount::instance.Get(), overlay);
  EXPECT_EQ(overlay->particleSystems.size(), 3u) << "inactive systems are collected too";
  auto* late = root->AddComponent<Engine::ParticleSystem>().Get();
  late->Emit(50);
  // The sum is 3 from the inactive child plus 4 from the root itself. The 100 under the inactive
  // root and the 50 of the late system stay out.
  Frames(1);
  EXPECT_EQ(overlay->totalCount, 7) << "only the root's own flag matters; later systems are not counted";
  const auto labels = Engine::GUI::Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Count:7");
  EXPECT_EQ(labels[0].position, Engine::Rect(0, 160, 400, 800));
  // The overlay's list still refers to this system, so the next count must step over the dead
  // entry: 7 - 4 = 3.
  Engine::Object::DestroyImmediate(plain);
  Frames(1);
  EXPECT_EQ(overlay->totalCount, 3) << "destroyed systems are skipped";
  // Disabling empties the list, so no references to systems are kept while the overlay is off.
  overlay->SetEnabled(false);
  EXPECT_TRUE(overlay->particleSystems.empty());
}

TEST_F(ProbesTest, GarbageIsMadeAndDroppedFromLua) {
  const int64_t before = Engine::Profiler::GetMonoUsedSizeLong();
  LuaModule::Instance()._luaEnv->DoString("ObjectSizeTest.MakeGarbage()");
  // The bound of 1 MiB is far below the 16 MiB made, so the check fails if the garbage stays
  // counted but tolerates small changes elsewhere.
  EXPECT_LT(Engine::Profiler::GetMonoUsedSizeLong() - before, 1 << 20) << "16 MiB made and given back";
}

TEST_F(ProbesTest, PlaySoundByIdCallsTheSoundManager) {
  // The played table is a global of the environment, which lets the test read from outside what
  // the module's Play received.
  WriteLua("lib/sound/sound_mgr.lua", "played = {} return { Play = function(id) played[#played + 1] = id end }\n");
  PlaySoundById* sound = GameObject::Create("sfx")->AddComponent<PlaySoundById>().Get();
  sound->sound_id = 7;
  Frames(1);
  auto& env = *LuaModule::Instance()._luaEnv;
  // The chunk returns two values, and index 1 picks played[1], the id of the first sound.
  EXPECT_EQ(env.DoString("return #played, played[1]")[1].As<int>(), 7);
  ASSERT_TRUE(Engine::ComponentRegistry::SetFields(*sound, nlohmann::json{{"sound_id", 9}}));
  EXPECT_EQ(sound->sound_id, 9);
}

TEST_F(ProbesTest, PlaySoundByIdWithoutPlayOrWithoutLua) {
  WriteLua("lib/sound/sound_mgr.lua", "return {}\n");
  GameObject::Create("sfx")->AddComponent<PlaySoundById>();
  Frames(1);
  EXPECT_FALSE(log.Contains("Exception"));
  LuaModule::ResetForTests();
  WriteLua("lib/sound/sound_mgr.lua", "return { Play = 5 }\n");
  // With the environment gone the component must stop before it reaches the module. A Play of 5
  // would raise if it were called, as the next test shows, so the absence of an exception proves
  // that Lua was not entered.
  LuaModule::Instance().Dispose();
  GameObject::Create("sfx2")->AddComponent<PlaySoundById>();
  Frames(1);
  EXPECT_EQ(log.Count("", Engine::LogType::Exception), 0) << "no environment: nothing runs";
}

TEST_F(ProbesTest, PlaySoundByIdRaisesForAPlayThatIsNoFunction) {
  WriteLua("lib/sound/sound_mgr.lua", "return { Play = 5 }\n");
  GameObject::Create("sfx")->AddComponent<PlaySoundById>();
  // A missing Play is ignored, but one that is present and not callable must surface as one logged
  // exception.
  Frames(1);
  EXPECT_EQ(log.Count("", Engine::LogType::Exception), 1);
}

TEST_F(ProbesTest, DrawLineGrid) {
  DrawLine* grid = GameObject::Create("grid")->AddComponent<DrawLine>().Get();
  grid->transform()->SetPosition({1, 2, 3});
  grid->OnDrawGizmos();
  EXPECT_TRUE(Engine::Gizmos::Lines().empty()) << "off unless Draw is set";
  ASSERT_TRUE(Engine::ComponentRegistry::SetFields(*grid, nlohmann::json{{"Draw", true}}));
  grid->OnDrawGizmos();
  const auto& lines = Engine::Gizmos::Lines();
  // Two sets of 60 lines with a spacing of 0.3 cover a square of side 60 * 0.3 = 18 that begins at
  // the object's position. From (1, 2, 3) it reaches x = 19 and z = 21, with y unchanged.
  ASSERT_EQ(lines.size(), 120u);
  EXPECT_EQ(lines[0].from, Engine::Vector3(19, 2, 3));
  EXPECT_EQ(lines[0].to, Engine::Vector3(1, 2, 3));
  // The first set runs along x and steps up in z, so its last line lies at 3 + 0.3 * 59 = 20.7.
  EXPECT_EQ(lines[59].from, Engine::Vector3(19, 2, 3 + 0.3f * 59));
  EXPECT_EQ(lines[60].from, Engine::Vector3(19, 2, 3));
  EXPECT_EQ(lines[60].to, Engine::Vector3(19, 2, 21));
  // The second set runs along z and steps down in x from the far edge, ending at 19 - 17.7 = 1.3.
  EXPECT_EQ(lines[119].from, Engine::Vector3(19 - 0.3f * 59, 2, 3));
  EXPECT_EQ(lines[0].color, Engine::Color::green);
}

TEST_F(ProbesTest, ObfuscationIsItsOwnInverse) {
  const std::string source = "local x = 1\nreturn x\0tail";
  std::string bytes = source;
  LuaObfuscate::ObfuscateLua(&bytes);
  EXPECT_NE(bytes, source);
  EXPECT_EQ(bytes.size(), source.size());
  // Each byte is combined with a key byte by exclusive or, so applying the same key again restores
  // it. This line pins the alignment: byte 4 pairs with key element 0.
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), static_cast<uint8_t>(source[4]) ^ LuaObfuscate::ObfuscateKey[0]);
  LuaObfuscate::DeobfuscateLua(&bytes);
  EXPECT_EQ(bytes, source);
  std::string empty;
  LuaObfuscate::ObfuscateLua(&empty);
  EXPECT_TRUE(empty.empty());
  // A null pointer must be accepted and ignored; returning from the call is the whole check.
  LuaObfuscate::ObfuscateLua(nullptr);
}

TEST_F(ProbesTest, ProbesAreRegisteredByName) {
  GameObject* go = GameObject::Create("host").Get();
  for (const char* name : {"IntervalPerf", "FPS", "GetParticleCount", "ObjectSizeTest", "PlaySoundById", "DrawLine"}) {
    // The component is made from its registered string alone, and TypeName must give the same
    // string back.
    auto c = go->AddComponent(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->TypeName(), name);
  }
}

}  // namespace
}  // namespace Halvorn::AppTest
