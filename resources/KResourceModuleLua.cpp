// Lua surface of KResourceModule (Halvorn.KResourceModule, without the editor case check and
// the path setters), KEngineAndroidPlugin and GetResourceFullPathType. Out parameters come back
// as extra results: local kind, fullPath = KResourceModule.GetResourceFullPath(url, false, true).
#include "platform/lua/Class.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

// Binds the static functions and variables by their C++ names and computes no paths itself. A
// script that reads the path properties gets useful text only after Instance has run, from C++ or
// from Lua.
void RegisterKResourceModuleLua() {
  Lua::Enum<GetResourceFullPathType>("Halvorn.GetResourceFullPathType", {{"Invalid", 0}, {"InApp", 1}, {"InDocument", 2}});

  // The constants are plain character pointers, while StaticField is given the address of a
  // string. Making these copies static keeps those addresses valid after this function returns.
  static const std::string mac = KResourceModule::PlatformName_Mac, ios = KResourceModule::PlatformName_iOS,
                           android = KResourceModule::PlatformName_Android,
                           windows = KResourceModule::PlatformName_Windows;
  using K = KResourceModule;
  // UseDocFiles and DocumentPathWithProtocol are bound to the live variables, so a script's write
  // affects later C++ lookups too. Changing the document prefix alters only the address that is
  // returned: the existence test still uses DocumentPath. The product paths are exposed through
  // lambdas that return a copy of the text.
  Lua::Class<KResourceModule>("Halvorn.KResourceModule")
      .StaticField("PlatformName_Mac", &mac)
      .StaticField("PlatformName_iOS", &ios)
      .StaticField("PlatformName_Android", &android)
      .StaticField("PlatformName_Windows", &windows)
      .StaticField("UseDocFiles", &K::UseDocFiles)
      .StaticField("DocumentPathWithProtocol", &K::DocumentPathWithProtocol)
      .StaticMethod("Instance", [](bool isSimulateGameUpdate) { return &K::Instance(isSimulateGameUpdate); },
                    Lua::Defaults(false))
      .StaticMethod("GetIsSimulateHotUpdate", &K::GetIsSimulateHotUpdate)
      .StaticProperty("BundlesDirName", &K::BundlesDirName)
      .StaticProperty("BundleOutputPath", &K::BundleOutputPath)
      .StaticProperty("ProductRelPath", &K::ProductRelPath)
      .StaticProperty("ToolsPath", &K::ToolsPath)
      .StaticProperty("EditorProductFullPath", &K::EditorProductFullPath)
      .StaticProperty("EditorToolsFullPath", &K::EditorToolsFullPath)
      .StaticProperty("BuildPlatformName", &K::BuildPlatformName)
      .StaticMethod("GetAppDataPath", &K::GetAppDataPath)
      .StaticProperty("DocumentPath", &K::DocumentPath)
      .StaticProperty("ProductPathWithProtocol", [] { return K::ProductPathWithProtocol(); })
      .StaticProperty("ProductPath", [] { return K::ProductPath(); })
      .StaticProperty("BundlesPathRelative", [] { return K::BundlesPathRelative(); })
      .StaticProperty("ApplicationPath", [] { return K::ApplicationPath(); })
      .StaticProperty("EditorActiveBuildTarget", &K::EditorActiveBuildTarget)
      .StaticMethod("GetFileProtocol", &K::GetFileProtocol)
      .StaticMethod("GetBuildPlatformName", &K::GetBuildPlatformName)
      .StaticMethod("GetResourceFullPath", [](const std::string& filename) { return K::GetResourceFullPath(filename); })
      .StaticMethod("GetResourceFullPath",
                    [](const std::string& url, bool withFileProtocol, bool containDocFiles)
                        -> std::tuple<GetResourceFullPathType, std::optional<std::string>> {
                      // The C++ out parameter sits third, but scripts pass only url,
                      // withFileProtocol and containDocFiles. With a product path of "C:/Game/", a
                      // packaged "a.txt" without a document copy and withFileProtocol false gives
                      // InApp and "C:/Game/a.txt"; a missing one gives Invalid and no text.
                      std::optional<std::string> fullPath;
                      auto kind = K::GetResourceFullPath(url, withFileProtocol, fullPath, containDocFiles);
                      return {kind, fullPath};
                    })
      .StaticMethod("TryGetDocumentResourceUrl",
                    [](const std::string& url, bool withFileProtocol) -> std::tuple<bool, std::string> {
                      // The second result is filled even when the first is false: it is then the
                      // place where the file would be.
                      std::string newUrl;
                      bool found = K::TryGetDocumentResourceUrl(url, withFileProtocol, newUrl);
                      return {found, newUrl};
                    })
      .StaticMethod("TryGetInAppStreamingUrl",
                    [](const std::string& url, bool withFileProtocol) -> std::tuple<bool, std::string> {
                      std::string newUrl;
                      bool found = K::TryGetInAppStreamingUrl(url, withFileProtocol, newUrl);
                      return {found, newUrl};
                    })
      .StaticMethod("IsStreamingAssetsExists", &K::IsStreamingAssetsExists)
      .StaticMethod("LoadSyncFromStreamingAssets", &K::LoadSyncFromStreamingAssets)
      .StaticMethod("ReadAllBytes", &K::ReadAllBytes);

  // AndroidHelper is a property, so merely reading it runs the check and throws where the Java
  // class cannot be had. The three methods run the same check before they touch an asset.
  Lua::Class<KEngineAndroidPlugin>("Halvorn.KEngineAndroidPlugin")
      .StaticProperty("AndroidHelper", &KEngineAndroidPlugin::AndroidHelper)
      .StaticMethod("IsAssetExists", &KEngineAndroidPlugin::IsAssetExists)
      .StaticMethod("GetAssetString", &KEngineAndroidPlugin::GetAssetString)
      .StaticMethod("GetAssetBytes", &KEngineAndroidPlugin::GetAssetBytes);
}

}  // namespace Halvorn
