// The soft restart: tear-down on the next frame, rebuild through the update check to a new
// "Init", what survives and what does not.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "app/DUVuza.h"
#include "app/Main.h"
#include "app/test/AppFixture.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HULoading.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/XLuaEvent.h"
#include "media/audio/AudioManager.h"
#include "media/audio/IAudioModule.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/SpriteAtlasManager.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/ObjectPoolManager.h"
#include "sdk/InitSdk.h"
#include "ui/CustomGLoader.h"

namespace Halvorn::AppTest {
namespace {

// A sound backend that notes the restart's calls with what the restart had done by then.
class RecordingAudio : public IAudioModule {
 public:
  // Keeps references only, so the call list and Main must exist for as long as a restart may call
  // in.
  explicit RecordingAudio(std::vector<std::string>& calls, Main& main) : calls_(calls), main_(main) {}
  void Init(Engine::Transform*) override {}
  // Only Reload and CleanAudios are noted; the other members do nothing or answer with neutral
  // values.
  void Reload() override { Note("Reload"); }
  void CleanAudios() override { Note("CleanAudios"); }
  float MusicVolume() const override { return 0; }
  void MusicVolume(float) override {}
  float SoundVolume() const override { return 0; }
  void SoundVolume(float) override {}
  bool MusicMute() const override { return false; }
  void MusicMute(bool) override {}
  bool ClipMute() const override { return false; }
  void ClipMute(bool) override {}
  int32_t PlayMusic(const std::string&) override { return 0; }
  void PauseMusic() override {}
  void ResumeMusic() override {}
  void StopMusic() override {}
  int32_t PlayClip(const std::string&) override { return 0; }
  void StopClip(const std::string&) override {}
  void PauseClip(const std::string&) override {}
  void ResumeClip(const std::string&) override {}
  void ResumeAll() override {}
  void PauseAll() override {}
  void StopAllClip() override {}
  void StopAll() override {}
  void OnLateUpdate(float) override {}
  void SetDebugMode(bool) override {}

  // Must be set before the first restart, since Note compares the current environment with it.
  // Holding the pointer also keeps the old state's address from being reused, which could make a
  // new environment look like the old one.
  std::shared_ptr<Lua::State> envAtStart;

 private:
  // "<call>(restarting, <env: old|new>, sdk <restarts>)"
  void Note(const char* call) {
    // "rebuilding" means that isRestart is already false again. With an SDK count of 2, the first
    // call of a restart reads "CleanAudios(restarting, old env, sdk 2)".
    calls_.push_back(std::string(call) + "(" + (main_.isRestart ? "restarting" : "rebuilding") + ", " +
                     (LuaModule::Instance()._luaEnv == envAtStart ? "old" : "new") + " env, sdk " +
                     std::to_string(halvornsdk::InitSdk::restartCount) + ")");
  }
  std::vector<std::string>& calls_;
  Main& main_;
};

class RestartTest : public AppFixture {
 protected:
  // Leaves each test with a game already running: scripts written, Main started, the gate's answer
  // received and "ping" registered. The scripts come first because start-up loads init.lua.
  // INIT_RUNS is a global of its environment, so it reads 1 after a restart that made a new
  // environment and 2 if the old one were used again.
  void SetUp() override {
    AppFixture::SetUp();
    WriteLua("init.lua",
             "INIT_RUNS = (INIT_RUNS or 0) + 1\n"
             "Halvorn.XLuaEvent.AddEvent('ping', function() end)\n"
             "return {}\n");
    // This and the next script are hooks that the restart calls; each writes one line, so tests
    // can count their runs.
    WriteLua("model/loginmodel.lua",
             "return { DisposeAll = function() Halvorn.Log.Info('hook: LoginModel') end }\n");
    WriteLua("app/init/deinit.lua", "return { Dispose = function() Halvorn.Log.Info('hook: deinit') end }\n");
    auto go = Engine::GameObject::Create("Main");
    main_ = go->AddComponent<Main>();
    main_->DebugPlainLua = true;
    Frames(5, 0.1);  // start-up: the update check asks the gate at 0.4 s
    ASSERT_TRUE(AwaitGame());
    Log::LogLevel = LogLevel::Debug;  // the restart's later steps are Debug lines; Main set Info
  }

  Main& main() { return *main_; }
  Engine::Ref<Main> main_;
  // Built with the fixture, so it takes the level before SetUp raises it to Debug.
  ScopedLogLevel level_{Log::LogLevel.load()};
};

TEST_F(RestartTest, RestartComesBackThroughTheUpdateCheckToANewInit) {
  ASSERT_TRUE(DUVuza::Instance);
  main().SetData("kept", "yes");
  // Owning the old environment here lets the test ask whether it was disposed after the module has
  // moved on to a new one.
  auto oldEnv = LuaModule::Instance()._luaEnv;
  // A handle that turns false on destruction, which is how the loss of the old root shows below.
  auto oldRoot = DUVuza::Instance;
  const int checks = GameVersion::CheckCount();
  ASSERT_EQ(XLuaEvent::_callbacks.count("ping"), 1u);
  // A texture the loaders share, held three times.
  auto shared = std::make_shared<UI::CustomGLoader::NTextureLoadInfo>("ui/icons/none");
  // Three holders, so that giving up a single reference would leave 2 and the entry in place; the
  // restart has to clear it whatever the count.
  shared->refCount = 3;
  UI::CustomGLoader::cached[shared->url] = shared;

  // Restart only schedules a timed call. A caller running in Lua would otherwise have its
  // environment replaced under it.
  main().Restart();
  EXPECT_FALSE(main().isRestart) << "the tear-down never runs inside the caller";
  Frames(1, 0.1);  // the timed call runs: tear-down, rebuild, update check

  EXPECT_FALSE(oldRoot) << "the old game root was destroyed";
  EXPECT_FALSE(oldEnv->IsDisposed()) << "the old environment lives two more frames";
  Frames(2, 0.1);
  EXPECT_TRUE(oldEnv->IsDisposed());
  ASSERT_TRUE(AwaitGame());  // the gate's answer: GotoGame, Init
  EXPECT_EQ(GameVersion::CheckCount(), checks + 1);
  EXPECT_TRUE(Main::Restarted());
  EXPECT_FALSE(main().isRestart);
  // A scale left at 0 would freeze every scaled wait in the new run.
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 1.f);
  // The data cache lives outside Lua, so it survives the change of environment.
  EXPECT_EQ(main().GetData("kept"), "yes");
  auto newEnv = LuaModule::Instance()._luaEnv;
  ASSERT_NE(newEnv, oldEnv);
  EXPECT_EQ(newEnv->Global<int>("INIT_RUNS"), 1) << "Init ran in the new environment";
  // Each line must appear once; the loop checks that no step was skipped or repeated, not the
  // order of the steps.
  for (const char* line : {"hook: LoginModel", "Restart 1", "hook: deinit", "Restart 2", "Restart 3", "Restart 4"})
    EXPECT_EQ(log.Count(line), 1) << line;
  // One atlas handler, one pool manager, the loader class and the UI scaling again.
  EXPECT_EQ(Engine::SpriteAtlasManager::HandlerCount(), 1u);
  EXPECT_EQ(main().gameObject()->GetComponents<ObjectPoolManager>().size(), 1u);
  EXPECT_EQ(UIPackage::UIObjectFactory::LoaderExtension(), UI::CustomGLoader::TypeName);
  // Creates a loader through the factory, because a matching type name alone would not show that
  // the right class gets built. The cast gives null for any other class.
  EXPECT_TRUE(std::dynamic_pointer_cast<UI::CustomGLoader>(UIPackage::UIObjectFactory::NewLoader()));
  EXPECT_EQ(UIPackage::GRoot::inst().designWidth(), 1080);
  // The texture cache was emptied whatever its counts.
  EXPECT_TRUE(UI::CustomGLoader::cached.empty());
  // The test's own pointer keeps the record readable after the cache has dropped it.
  EXPECT_TRUE(shared->isDisposed);
  EXPECT_EQ(shared->refCount, 0u);
}

// Two calls from C++ and one from Lua arrive before the next frame and must merge into one timed
// call. Three rounds show that a finished restart does not block the next one.
TEST_F(RestartTest, RestartsAskedForInOneFrameAreOneRestart) {
  for (int round = 1; round <= 3; ++round) {
    log.Clear();
    main().Restart();
    main().Restart();
    // Fetched anew each round, since the previous round replaced the environment.
    LuaModule::Instance()._luaEnv->DoString("Halvorn.Main.Instance:Restart()");
    Frames(1, 0.1);
    ASSERT_TRUE(AwaitGame());
    EXPECT_EQ(log.Count("Restart 4"), 1) << round;
    EXPECT_EQ(LuaModule::Instance()._luaEnv->Global<int>("INIT_RUNS"), 1) << round;
    // One more frame gives a wrongly queued second restart the chance to run and raise the count
    // to 2.
    Frames(1, 0.1);
    EXPECT_EQ(log.Count("Restart 4"), 1) << "nothing left pending, round " << round;
  }
}

TEST_F(RestartTest, TheEventTableIsEmptyUntilLuaRegistersAgain) {
  // The rebuilt environment runs this file. The one from SetUp would register "ping" again and
  // hide whether the table had been emptied.
  WriteLua("init.lua", "return {}\n");  // the next Init registers nothing
  main().Restart();
  Frames(1, 0.1);
  EXPECT_TRUE(XLuaEvent::_callbacks.empty());
  // An event without listeners is logged as a warning and does not raise.
  XLuaEvent::CallEvent("ping");
  EXPECT_GE(log.Count("ping", Engine::LogType::Warning), 1);
}

// Two timed calls follow each other: at 0.05 s nothing has happened, at 0.15 s doFinishHotUpdate
// runs and schedules the restart, and the next frame performs it.
TEST_F(RestartTest, AfterAHotUpdateTheLuaHooksAreSkippedOnce) {
  main().FinishHotUpdate();
  Frames(1, 0.05);
  EXPECT_FALSE(main().isRestart) << "nothing before 0.1 s";
  Frames(1, 0.1);  // doFinishHotUpdate schedules the restart
  Frames(1, 0.1);  // the restart runs
  // The login hook and the first step are skipped, while "Restart 4" shows that the rest of the
  // restart ran.
  EXPECT_EQ(log.Count("hook: LoginModel"), 0);
  EXPECT_EQ(log.Count("Restart 1"), 0);
  EXPECT_EQ(log.Count("Restart 4"), 1);
  EXPECT_TRUE(Main::Restarted());
  // The restart uses the flag up. Left set, it would skip the hooks in later restarts too.
  EXPECT_FALSE(main().isFinishHotUpdate);
  // The next restart runs them again.
  main().Restart();
  Frames(1, 0.1);
  // The log was not cleared in between, so a count of 1 belongs to the second restart alone.
  EXPECT_EQ(log.Count("hook: LoginModel"), 1);
  EXPECT_EQ(log.Count("Restart 1"), 1);
}

// The error is logged and the restart goes on: the time scale returns to 1, isRestart is cleared
// and the last step is reached. Stopping halfway would leave the app without a game.
TEST_F(RestartTest, AHookThatRaisesStillEndsInARunningGame) {
  WriteLua("app/init/deinit.lua", "return { Dispose = function() error('deinit broke') end }\n");
  main().Restart();
  Frames(1, 0.1);
  EXPECT_GE(log.Count("deinit broke", Engine::LogType::Error), 1);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 1.f);
  EXPECT_FALSE(main().isRestart);
  EXPECT_TRUE(AwaitGame());
  EXPECT_EQ(log.Count("Restart 4"), 1);
}

// The tables are disposed before the component goes, so its OnDestroy stays silent. The world map
// in the next test is treated in the opposite order.
TEST_F(RestartTest, LuaComponentsAreTornDownWithTheirTables) {
  WriteLua("game/blade.lua",
           "local B = {}; B.__index = B\n"
           "function B.New() return setmetatable({}, B) end\n"
           "function B:OnDestroy() Halvorn.Log.Info('blade destroyed') end\n"
           "return B\n");
  auto go = Engine::GameObject::Create("Blade");
  Engine::Ref<LuaBehaviour> component = LuaBehaviour::AddLuaComponent(go.Get(), "game/blade");
  ASSERT_TRUE(component);
  main().Restart();
  Frames(1, 0.1);
  EXPECT_FALSE(component) << "the component went with its table";
  EXPECT_TRUE(go) << "its object stays";
  EXPECT_EQ(log.Count("blade destroyed"), 0) << "a disposed table gets no more calls";
  EXPECT_FALSE(LuaBehaviour::GetBehaviours(go.Get())) << "the registry forgot it";
}

TEST_F(RestartTest, TheWorldMapLosesItsComponentsAndTheCityItsObject) {
  WriteLua("game/map.lua",
           "local M = {}; M.__index = M\n"
           "function M.New() return setmetatable({}, M) end\n"
           "function M:OnDestroy() Halvorn.Log.Info('map component destroyed') end\n"
           "return M\n");
  auto map = Engine::GameObject::Create("worldmap(Clone)");
  // Recorded under its template path, as the checks after the restart look it up there.
  LuaBehaviour::Registry().PrefabDic["prefabs/worldmap"] = map;
  Engine::Ref<LuaBehaviour> component = LuaBehaviour::AddLuaComponent(map.Get(), "game/map");
  ASSERT_TRUE(component);
  auto city = Engine::GameObject::Create("City(Clone)");
  // Together with the next object this marks the limits of the search: an inactive object is not
  // found, and "City" without the suffix is a different name.
  auto hiddenCity = Engine::GameObject::Create("City(Clone)");
  hiddenCity->SetActive(false);
  auto other = Engine::GameObject::Create("City");

  main().Restart();
  Frames(1, 0.1);
  EXPECT_FALSE(component);
  EXPECT_EQ(log.Count("map component destroyed"), 1)
      << "removed before the tables are disposed, so its Lua hears of it (the old environment still runs)";
  EXPECT_TRUE(map) << "the world map object stays";
  EXPECT_EQ(LuaBehaviour::Recorded(LuaBehaviour::Registry(), "prefabs/worldmap"), map.Get())
      << "and stays recorded under its template";
  EXPECT_FALSE(LuaBehaviour::GetBehaviours(map.Get()));
  EXPECT_FALSE(city) << "the active city object is destroyed";
  EXPECT_TRUE(hiddenCity) << "an inactive one is not found";
  EXPECT_TRUE(other);
  // The registry is static, so the map's entry would otherwise reach later tests.
  LuaBehaviour::Registry().PrefabDic.clear();
}

// Three restarts with one camera: the first finds the plain object and applies nothing, the second
// finds the real camera and brings the count to 1, the third finds no active object and leaves it
// at 1.
TEST_F(RestartTest, TheStageCameraReappliesItsPropertiesOnlyWhenTheObjectCarriesIt) {
  auto plain = Engine::GameObject::Create("Stage Camera");  // found first, carries no camera
  auto withCamera = Engine::GameObject::Create("Stage Camera");
  auto camera = withCamera->AddComponent<UIPackage::StageCamera>();
  main().Restart();
  Frames(1, 0.1);
  EXPECT_EQ(camera->appliedCount, 0) << "the object found by the name carries no stage camera";
  // An object of that name without the component is a normal case, not an error.
  EXPECT_EQ(log.Count("stage camera", Engine::LogType::Error), 0);
  Engine::Object::DestroyImmediate(plain.Get());
  main().Restart();
  Frames(1, 0.1);
  EXPECT_EQ(camera->appliedCount, 1);
  camera->gameObject()->SetActive(false);
  main().Restart();
  Frames(1, 0.1);
  EXPECT_EQ(camera->appliedCount, 1) << "an inactive object is not found";
}

TEST_F(RestartTest, AudioIsCleanedTwiceAndReloadedInTheNewEnvironmentBeforeTheSdkHears) {
  std::vector<std::string> calls;
  auto audio = main().gameObject()->AddComponent<AudioManager>();
  auto recorder = std::make_unique<RecordingAudio>(calls, main());
  recorder->envAtStart = LuaModule::Instance()._luaEnv;
  // The manager takes ownership, so everything the recorder needs is set before this line.
  audio->SetAudioModule(std::move(recorder));
  const int sdk = halvornsdk::InitSdk::restartCount;
  const std::string before = std::to_string(sdk);
  main().Restart();
  Frames(1, 0.1);
  // The second clean comes after isRestart is cleared but before the environment is replaced; the
  // reload waits for the new one. All three entries carry the old SDK count, which proves that the
  // SDK is told afterwards.
  EXPECT_EQ(calls, (std::vector<std::string>{"CleanAudios(restarting, old env, sdk " + before + ")",
                                             "CleanAudios(rebuilding, old env, sdk " + before + ")",
                                             "Reload(rebuilding, new env, sdk " + before + ")"}));
  EXPECT_EQ(halvornsdk::InitSdk::restartCount, sdk + 1) << "the SDK hears of the restart once, after the audio";
  main().Restart();
  Frames(1, 0.1);
  // Three calls per restart. Only their number is checked here, as in the second round both
  // environments differ from envAtStart and would read "new".
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_EQ(halvornsdk::InitSdk::restartCount, sdk + 2);
}

// Unlike Restart, this does the whole work before returning, so the check count and the new
// environment are tested without playing a frame.
TEST_F(RestartTest, ExecuteRestartFromLuaRunsInsideTheCall) {
  const int checks = GameVersion::CheckCount();
  auto oldEnv = LuaModule::Instance()._luaEnv;
  // The calling environment is replaced while its call runs; it stays usable until it returns.
  auto r = oldEnv->DoString("Halvorn.Main.Instance:executeRestart(); return 'returned'");
  EXPECT_EQ(r.at(0).As<std::string>(), "returned");
  EXPECT_EQ(GameVersion::CheckCount(), checks + 1);
  EXPECT_FALSE(main().isRestart);
  EXPECT_NE(LuaModule::Instance()._luaEnv, oldEnv);
  // Disposal is put off for two frames, which is what lets the Lua call above finish in its own
  // environment.
  Frames(2, 0.1);
  EXPECT_TRUE(oldEnv->IsDisposed());
}

TEST_F(RestartTest, AComponentThatOutlivesItsRunTreatsItsLuaCallbacksAsAbsent) {
  // A city camera whose run forgot to destroy it: its drag filter and its limit handler are
  // functions of the environment the restart replaces.
  LuaModule::Instance()._luaEnv->DoString(R"(
    local V = Engine.Vector3
    local go = Engine.GameObject.New("CityCamera")
    go.transform.position = V(0, 10, 0)
    go.transform.eulerAngles = V(90, 0, 0)
    local cam = go:AddComponent("Engine.Camera")
    cam.orthographic = true
    cam.orthographicSize = 5
    local limit = go:AddComponent("Halvorn.City.CameraAreaLimit")
    limit:SetPoints({ V(-1, 0, -1), V(1, 0, -1), V(1, 0, 1), V(-1, 0, 1) })
    limit:onCameraLimited("+", function() LIMITED = true end)
    local drag = go:AddComponent("Halvorn.City.CameraDirectMove")
    drag.touchInvalidHandler = function() FILTERED = true; return false end
  )");
  // The camera's object is not part of what the restart destroys, so its components go on with
  // functions from the old environment.
  main().Restart();
  Frames(1, 0.1);
  Frames(2, 0.1);  // the old environment is disposed
  ASSERT_TRUE(AwaitGame());
  ASSERT_TRUE(Engine::GameObject::Find("CityCamera"));
  const float cx = Engine::Screen::width / 2.f, cy = Engine::Screen::height / 2.f;
  // Drags 40 pixels to the left per frame, 19 x 40 = 760 in all. The touch brings in the drag
  // filter, and the travel pushes the camera against its 2 by 2 limit area, which brings in the
  // limit handler.
  for (int frame = 0; frame < 20; ++frame) {
    Engine::Input::SetTouch(0, Engine::Vector2(cx - 40.f * frame, cy));
    Frames(1, 0.1);
  }
  Engine::Input::EndTouch(0);
  Frames(2, 0.1);
  int exceptions = 0;
  for (const auto& e : log.Entries())
    if (e.type == Engine::LogType::Exception) ++exceptions;
  EXPECT_EQ(exceptions, 0) << "no call into the disposed environment";
  // The filter is consulted over many frames but warns once, so a stale callback does not flood
  // the log.
  EXPECT_EQ(log.Count("Halvorn.City.CameraDirectMove.Update of 'CityCamera' holds a Lua value of a disposed Lua "
                      "environment; it is treated as absent",
                      Engine::LogType::Warning),
            1);
  EXPECT_EQ(log.Count("disposed Lua environment", Engine::LogType::Warning), 2) << "the limit handler warned once too";
}

}  // namespace
}  // namespace Halvorn::AppTest
