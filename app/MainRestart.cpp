// The soft restart of Main: the tear-down (executeRestart) and the rebuild (doStartGame).
// Each step is contained: one that fails is logged and the rest still run, so the time scale
// always ends at 1 and the rebuild is always reached.
#include <functional>

#include "app/DUVuza.h"
#include "app/Main.h"
#include "core/Log.h"
#include "core/Util.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HULoading.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/LuaModule.h"
#include "luaenv/PreLuaBehaviour.h"
#include "luaenv/XLuaEvent.h"
#include "media/audio/AudioManager.h"
#include "net/NetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIObjectFactory.h"
#include "platform/ui/UIPackage.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResMgr.h"
#include "sdk/InitSdk.h"
#include "ui/CustomGLoader.h"

namespace Halvorn {

namespace {

// Work a step did before it threw is not undone; the label only names the step in the log.
void Step(const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    Log::Error("Restart step '{0}' failed: {1}", what, e.what());
  }
}

}  // namespace

// Runs in one go from the timed call that Restart schedules. The two Lua hooks come first, while
// the environment and the objects they may touch still exist; after a hot update they are skipped.
void Main::executeRestart() {
  if (!isFinishHotUpdate) {
    Step("Model/LoginModel.DisposeAll", [] { Util::CallScriptMethod("Model/LoginModel", "DisposeAll", {}); });
    Log::Info("Restart 1");
    Step("app/init/deinit.Dispose", [] { Util::CallScriptMethod("app/init/deinit", "Dispose", {}); });
  }
  Log::Debug("Restart 2");
  Engine::Time::timeScale = 0.f;
  Log::Debug("Restart 3");
  // Stops the routines hosted on this component, including a delayed start-up or an update flow
  // still running through RoutineHost.
  StopAllCoroutines();
  Log::Debug("Restart 4");
  _isRestarted = true;
  // Keeps Update from ticking Lua and is what lets doStartGame go ahead.
  isRestart = true;

  Step("network Lua table", [] { NetworkManager::DisposeLuaTable(); });
  Step("world map Lua components", [] { LuaBehaviour::RemoveBehaviours(std::string("prefabs/worldmap"), false); });
  Step("City(Clone)", [] {
    if (auto* city = Engine::GameObject::Find("City(Clone)")) Engine::Object::Destroy(city);
  });
  Step("UI object factory", [] { UIPackage::UIObjectFactory::Clear(); });
  // Destroyed at once rather than at the end of the frame: its OnDestroy takes down the load
  // queues and the atlas hook before the later steps, and GotoGame adds a new root only when it
  // finds none.
  Step("game root", [this] {
    if (auto* root = gameObject()->GetComponent<DUVuza>()) Engine::Object::DestroyImmediate(root);
  });
  // The "ObjectPool" child with every parked object, then the manager.
  Step("ObjectPool", [this] { ObjectPoolManager::TearDown(*gameObject()); });
  Step("UI tweens", [] {
    UIPackage::GTween::KillAll();
    UIPackage::GTween::Clean();
  });
  Step("audio", [] {
    if (auto* audio = AudioManager::getInstance()) audio->CleanAudios();
  });
  Step("loading screen", [] {
    HULoading::packageAdded = false;
    HULoading::Close();
  });
  Step("UI stage", [] { UIPackage::Stage::Dispose(); });
  // Table references are dropped while the old environment still exists; doStartGame replaces it
  // later.
  Step("Lua component tables", [] {
    PreLuaBehaviour::DisposeLuaTable(false);
    LuaBehaviour::DisposeLuaTable(false);
  });
  Step("Lua event table", [] { XLuaEvent::Clear(); });
  Engine::Time::timeScale = 1.f;
  doStartGame();
}

void Main::doStartGame() {
  // Does nothing unless a tear-down has just run. Clearing the flag makes a second call harmless
  // and lets Update tick Lua again.
  if (!isRestart) return;
  isRestart = false;
  // Reset so that the next plain restart runs the Lua disposal hooks again.
  isFinishHotUpdate = false;
  Step("texture cache", [] { UI::CustomGLoader::ClearCache(); });
  Step("resources", [] { ResMgr::DisposeAll(); });
  Step("UI packages", [] { UIPackage::UIPackage::RemoveAllPackages(); });
  Step("audio", [] {
    if (auto* audio = AudioManager::getInstance()) audio->CleanAudios();
  });
  Step("Lua environment", [] { LuaModule::ReCreate(); });
  // Replaces the stage the tear-down disposed of, ahead of the screen match and camera steps that
  // set up the new UI.
  Step("UI stage", [] { UIPackage::Stage::Instantiate(); });
  Step("UI loader", [] { UI::CustomGLoader::Install(); });
  Step("audio reload", [] {
    if (auto* audio = AudioManager::getInstance()) audio->Reload();
  });
  Step("SDK", [] { halvornsdk::InitSdk::OnRestart(); });
  Step("screen match", [] { setScreenMatch(); });
  // Without the object or its camera component this step simply does nothing.
  Step("stage camera", [] {
    if (auto* go = Engine::GameObject::Find("Stage Camera"))
      if (auto* camera = go->GetComponent<UIPackage::StageCamera>()) camera->ApplyModifiedProperties();
  });
  // The restart rejoins the normal start-up here: the check leads to GotoGame, which adds a new
  // game root and so runs "Init" again. It is called outside Step, so an exception from it leaves
  // executeRestart.
  GameVersion::CheckUpdate();
}

}  // namespace Halvorn
