/*
 * Sets up the game's running state in Awake, keeps resource loading moving in Update and undoes
 * the hook-up in OnDestroy. Script "Init" comes last in Awake because the environment, the pool
 * manager, the atlas hook and the preloaded files have to be in place before Lua runs. All loading
 * goes through the one ResMgr instance, whose queues OnDestroy destroys.
 */
#include "app/DUVuza.h"

#include <string>

#include "core/KTool.h"
#include "core/Log.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/SpriteAtlasManager.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn {

namespace {

// Gives, for example, "TemporaryCachePath = /tmp/x , WritePermission: True"; write access is
// tested anew on each call.
std::string Folder(const std::string& label, const std::string& path) {
  return label + " = " + path + " , WritePermission: " + (KTool::HasWriteAccessToFolder(path) ? "True" : "False");
}

}  // namespace

const char* DUVuza::PlatformName(Engine::RuntimePlatform p) {
  switch (p) {
    case Engine::RuntimePlatform::Android: return "Android";
    case Engine::RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case Engine::RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case Engine::RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case Engine::RuntimePlatform::OSXEditor: return "OSXEditor";
    case Engine::RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
  }
  // A platform outside the cases above gives an empty string, not null, so the result can be
  // appended to a std::string.
  return "";
}

void DUVuza::LogDeviceInfo() {
  using Engine::Application;
  const std::string line(84, '=');
  Log::Info(line);
  Log::Info(std::string("Platform = ") + PlatformName(Application::platform));
  Log::Info("DataPath = " + Application::dataPath);
  Log::Info(Folder("StreamingAssetsPath", Application::streamingAssetsPath));
  Log::Info(Folder("PersistentDataPath", Application::persistentDataPath));
  Log::Info(Folder("TemporaryCachePath", Application::temporaryCachePath));
  Log::Info("EngineVersion = " + Application::engineVersion);
  Log::Info("DeviceModel = " + Engine::SystemInfo::deviceModel);
  Log::Info("DeviceUniqueIdentifier = " + Engine::SystemInfo::deviceUniqueIdentifier);
  Log::Info("GraphicsDeviceVersion = " + Engine::SystemInfo::graphicsDeviceVersion);
  Log::Info(line);
}

void DUVuza::Awake() {
  Instance = this;
  if (Engine::Application::isDebugBuild) LogDeviceInfo();
  Engine::Object::DontDestroyOnLoad(gameObject());
  auto& module = LuaModule::Instance();
  // An environment that already exists is kept, so a root added after a restart uses the one the
  // restart made.
  if (!module._luaEnv) module._luaEnv = LuaModule::MakeEnvironment();
  if (!gameObject()->GetComponent<ObjectPoolManager>()) gameObject()->AddComponent<ObjectPoolManager>();
  atlasHandler_ = Engine::SpriteAtlasManager::AddAtlasRequested(&DUVuza::OnAtlasRequested);
  ResMgr::Instance().PreLoadGameFiles();
  // Cleared before the run, so an error from an earlier root is not taken for this one's.
  LastInitError.reset();
  try {
    module.CallScript("Init");
  } catch (const std::exception& e) {
    LastInitError = e.what();
    throw;  // not caught here: it leaves the game root's creation
  }
}

void DUVuza::Update() {
  // Completions go first, so UpdateQueues sees their results in the same frame.
  ResMgr::Instance().ProcessDownloadCompletions();
  ResMgr::Instance().UpdateQueues();
}

void DUVuza::OnDestroy() {
  ResMgr::Instance().DestroyQueues();
  if (atlasHandler_) Engine::SpriteAtlasManager::RemoveAtlasRequested(atlasHandler_);
  atlasHandler_ = 0;
  // A newer root may have taken over Instance already; only the current holder clears it.
  if (Instance.Get() == this) Instance = nullptr;
}

void DUVuza::OnAtlasRequested(const std::string& atlasName,
                              const std::function<void(std::shared_ptr<Engine::SpriteAtlas>)>& callback) {
  callback(ResMgr::Instance().GetAsset<Engine::SpriteAtlas>("uiatlas/" + atlasName, LoadQueuePriority::Normal, false));
}

}  // namespace Halvorn
