// Lua surface of the app component Main and the game root DUVuza. Their constructors make a
// component on an object outside the scene, owned by Lua (platform/lua/DetachedComponent.h): it
// never starts, so it is neither the running app nor the game root, and it runs no "Init". The
// running ones come from the scene and GotoGame (Instance).
#include "app/MainLua.h"

#include "app/DUVuza.h"
#include "app/LuaTest.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "luaenv/XLuaEvent.h"
#include "net/NetworkManager.h"
#include "app/Main.h"
#include "city/camera/CameraLua.h"
#include "city/CityLua.h"
#include "core/KTool.h"
#include "core/Log.h"
#include "core/ObjectUtil.h"
#include "core/Util.h"
#include "hotupdate/HotUpdateLua.h"
#include "luaenv/IntervalPerf.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/LuaModule.h"
#include "luaenv/Probes.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "luaenv/XLuaEvent.h"
#include "media/AudioManagerLua.h"
#include "media/VideoLua.h"
#include "media/WwiseManagerLua.h"
#include "minigames/BallBoardLua.h"
#include "platform/audio/SoundEngineLua.h"
#include "resources/ResourcePath.h"
#include "platform/lua/Class.h"
#include "platform/lua/DetachedComponent.h"
#include "platform/lua/EngineLua.h"
#include "platform/ui/UIPackageLua.h"
#include "resources/AsyncLoader.h"
#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"
#include "sdk/SdkLua.h"
#include "ui/FUIUtils.h"
#include "ui/RTLCorrecter.h"
#include "ui/RTLCorrection.h"
#include "ui/UILua.h"

namespace Halvorn {

namespace {

// A switch of the app component as a read-write property.
template <bool AppEntry::*Switch>
void SwitchProperty(Lua::Class<Main>& c, const char* name) {
  c.Property(name, [](const Main& m) { return m.*Switch; }, [](Main& m, bool v) { m.*Switch = v; });
}

}  // namespace

void RegisterMainLua() {
  Lua::Class<Main> main("Halvorn.Main");
  main.Base<Engine::Component>()
      .Constructor(&Lua::NewDetachedComponent<Main>)
      .StaticProperty("Instance", [] { return Main::Instance.Get(); },
                      [](Main* m) { Main::Instance = m; })
      .StaticProperty("_dataCache", [] { return Main::_dataCache; },
                      [](std::map<std::string, std::string> cache) { Main::_dataCache = std::move(cache); })
      .StaticProperty("NewRestart", [] { return Main::NewRestart; }, [](bool v) { Main::NewRestart = v; })
      .StaticProperty("EditorEnableHotUpdate", [] { return Main::EditorEnableHotUpdate; })
      .StaticMethod("Restarted", &Main::Restarted)
      .Method("SetData", &Main::SetData)
      .Method("GetData", &Main::GetData)
      .Method("DelData", &Main::DelData)
      .Method("Restart", &Main::Restart)
      .Method("executeRestart", &Main::executeRestart)
      .Method("GotoGame", &Main::GotoGame)
      .Method("FinishHotUpdate", &Main::FinishHotUpdate)
      .Field("isRestart", &Main::isRestart)
      .Field("BundleGCInterval", &Main::BundleGCInterval)
      .Field("CurGCTime", &Main::CurGCTime)
      .Field("isFinishHotUpdate", &Main::isFinishHotUpdate);
  SwitchProperty<&AppEntry::EditorHotUpdate>(main, "EditorHotUpdate");
  SwitchProperty<&AppEntry::EditorDownloadDynamic>(main, "EditorDownloadDynamic");
  SwitchProperty<&AppEntry::EditorLoadBundle>(main, "EditorLoadBundle");
  SwitchProperty<&AppEntry::EditorLoadAsset>(main, "EditorLoadAsset");
  SwitchProperty<&AppEntry::EditorLoadLuaFromBundleAsset>(main, "EditorLoadLuaFromBundleAsset");
  SwitchProperty<&AppEntry::DebugPlainLua>(main, "DebugPlainLua");

  Lua::Class<DUVuza>("Halvorn.DUVuza")
      .Base<Engine::Component>()
      .Constructor(&Lua::NewDetachedComponent<DUVuza>)
      .StaticProperty("Instance", [] { return DUVuza::Instance.Get(); }, [](DUVuza* d) { DUVuza::Instance = d; });
}

void RegisterFrameworkLua() {
  static bool done = false;
  if (done) return;
  done = true;
  Lua::RegisterEngineLua();
  RegisterLogLua();
  RegisterUtilLua();
  RegisterUtilConvertLua();
  RegisterKToolLua();
  RegisterObjectUtilLua();
  RegisterProbesLua();
  RegisterProbeComponents();  // the probe components templates and Lua add by type name
  RegisterResourcePathLua();
  RegisterLuaModuleLua();
  RegisterXLuaEventLua();
  RegisterLuaBehaviourLua();
  ::LuaBehaviour::RegisterSceneLuaBehaviourLua();
  RegisterLuaComponentTypes();  // the Lua components Lua and templates add by type name
  RegisterKResourceModuleLua();
  RegisterBundleConfigLua();
  RegisterResMgrLua();
  RegisterMainLua();
  RegisterLuaTestLua();  // after Main's: LuaTest's Lua class extends it
  RegisterAsyncLoader();
  IntervalPerf::FullFrameRate = [] { return UI::FUIUtils::FrameRate; };
  AudioEngine::RegisterSoundEngineLua();
  RegisterWwiseManagerLua();
  RegisterAudioManagerLua();
  RegisterVideoLua();
  halvornsdk::RegisterSdkLua();
  RegisterCityLua();
  ArabicShaping::RegisterRTLCorrecterLua();
  RegisterRTLCorrectionLua();
  UIPackage::RegisterUIPackageLua();
  UI::RegisterFUIUtilsLua();
  UI::RegisterUIServicesLua();
  RegisterBallBoardLua();
  RegisterNetworkManagerLua();
  RegisterHotUpdateLua();
  RegisterCameraLua();
}

}  // namespace Halvorn
