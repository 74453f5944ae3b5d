/*
 * Brings up just enough of the app to run Lua modules from a scene. Awake publishes the object
 * through three statics, so code asking for Main or AppEntry finds this runner, and OnDestroy
 * withdraws it. Start prepares the UI loader, resources and Lua before the first script, inside
 * Main's StartStep, so a failure is kept in StartError. The bundle test is separate: testAsync
 * awaits a task that a coroutine completes.
 */
#include "app/LuaTest.h"

#include "app/DUVuza.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "ui/CustomGLoader.h"

namespace Halvorn {

namespace {

void LogDeviceBlock() {
  using Engine::Application;
  const std::string rule(84, '=');
  Log::Info("{0}", rule);
  const std::pair<const char*, std::string> rows[] = {
      {"Platform", DUVuza::PlatformName(Application::platform)},
      {"DataPath", Application::dataPath},
      {"EngineVersion", Application::engineVersion},
      {"DeviceModel", Engine::SystemInfo::deviceModel},
      {"DeviceUniqueIdentifier", Engine::SystemInfo::deviceUniqueIdentifier},
      {"GraphicsDeviceVersion", Engine::SystemInfo::graphicsDeviceVersion},
  };
  for (const auto& [label, value] : rows) Log::Info("{0} = {1}", label, value);
  Log::Info("{0}", rule);
}

// Runs `routine` to its end, then completes `done`.
Engine::Routine RunThenComplete(Engine::Routine routine, Engine::TaskCompletionSource<> done) {
  // Both parameters are held by value because the coroutine outlives the call that made it; the
  // copy of the completion source completes the same task the caller awaits.
  co_yield std::move(routine);
  done.TrySetResult();
}

// Reads modules from `dir`; names that would leave it are refused.
Lua::State::Loader FolderLoader(std::string dir) {
  return [dir = std::move(dir)](std::string& name) -> std::optional<std::string> {
    // Module "a/b" becomes "a/b.lua", while "a/b.lua" stays as it is.
    std::string rel = name.ends_with(".lua") ? name : name + ".lua";
    auto path = SafePath::Join(dir, rel);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    // The name is also an output: on success it becomes the full path of the file read, and on a
    // miss it is left unchanged.
    name = *path;
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
}

}  // namespace

LuaTest::LuaTest() {
  BundleGCInterval = 5.f;
  // Built once from the default bundleName. AsyncStart takes the file from deviceName but the
  // offset from bundleName, so change the two together.
  deviceName = Engine::Application::streamingAssetsPath + "/Bundles/Android/" + bundleName;
}

void LuaTest::Awake() {
  Instance = this;
  // LuaTest::Instance hides Main's static of the same name, so each has to be set by itself.
  Main::Instance = this;
  // The resource side reads the scene's switches (plain Lua folders and the like) from here.
  AppEntry::SetCurrent(this);
}

void LuaTest::Start() {
  StartError.reset();
  StartStep("LuaTest.Start", [this] {
    if (Engine::Application::isDebugBuild) LogDeviceBlock();
    // Frames are paced as the app's own start paces them.
    Engine::Application::targetFrameRate = 30;
    UI::CustomGLoader::Install();
    KResourceModule::Instance(false);
    auto& module = LuaModule::Instance();
    if (!module._luaEnv) module._luaEnv = LuaModule::MakeEnvironment();
    // The folder has to be added before the first CallScript, or "app/init/init" could not be
    // found in it.
    if (!luaSourceDir.empty()) module._luaEnv->AddLoader(FolderLoader(luaSourceDir));
    module.CallScript("app/init/init");
    if (!secondInitLua.empty()) module.CallScript(secondInitLua);
  });
}

// Replaces Main::Update without calling it, so neither the periodic bundle collection nor the Lua
// tick runs here.
void LuaTest::Update() { ResMgr::ResQueue().Update(); }

void LuaTest::OnDestroy() {
  ResMgr::ResQueue().OnDestroy();
  if (Instance.Get() == this) Instance = nullptr;
  if (Main::Instance.Get() == this) Main::Instance = nullptr;
  if (AppEntry::Current() == this) AppEntry::SetCurrent(nullptr);
}

void LuaTest::DestroyLuaEnv() { LuaModule::Instance().Dispose(); }

Engine::Task<> LuaTest::testAsync() {
  Log::Info("Begin Task Async");
  Engine::TaskCompletionSource<> done;
  StartCoroutine(RunThenComplete(AsyncStart(), done));
  co_await done.Task();
  Log::Info("End Task Async");
}

Engine::Routine LuaTest::AsyncStart() {
  Log::Info("Begin Async");
  const auto offset = static_cast<uint64_t>(Util::Offset(bundleName));
  auto request = Engine::AssetBundle::LoadFromFileAsync(deviceName, offset);
  while (!request->isDone()) co_yield nullptr;
  // A failed load is only logged and the routine ends normally, so testAsync still reaches its
  // closing message.
  if (!request->assetBundle()) Engine::EngineLog::Log("LuaTest: no bundle loaded from " + deviceName);
}

}  // namespace Halvorn
