/*
 * Runs KResourceModule's path building, file lookup and packaged reads, then
 * KEngineAndroidPlugin's forwarding, against the storage that a StorageEnv sets up. Paths live in
 * static state: a test that changes Application fields must call InitResourcePath before it reads
 * the getters, while the Android tests use what StorageEnv leaves ready. Lookup tests place files
 * with Pkg (packaged) or Doc (document folder), then compare both the kind of hit and the path
 * returned. Failures show up as exceptions, empty optionals, empty strings or log entries
 * depending on the method, so each test pins down which one applies.
 */
#include "resources/KResourceModule.h"

#include <gtest/gtest.h>

#include "core/test/util_test_dir.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {
namespace {

using Engine::Application;
using Engine::LogType;
using Engine::RuntimePlatform;
using TestSupport::StorageEnv;

const std::string kApk = "/data/app/com.halvorn.game/base.apk";

// There is no InitResourcePath call here, so the test also depends on StorageEnv leaving the paths
// computed for Android.
TEST(KResourceModuleTest, AndroidPaths) {
  StorageEnv env;
  EXPECT_EQ(KResourceModule::BundlesPathRelative(), "Bundles/Android/");
  EXPECT_EQ(KResourceModule::BuildPlatformName(), "Android");
  // ApplicationPath ends without a slash, while the product and document paths end with one, so a
  // relative name can be appended to those directly.
  EXPECT_EQ(KResourceModule::ApplicationPath(), "jar:file://" + kApk + "!/assets");
  EXPECT_EQ(KResourceModule::ProductPathWithProtocol(), "jar:file://" + kApk + "!/assets/");
  EXPECT_EQ(KResourceModule::ProductPath(), kApk + "!/assets/");
  EXPECT_EQ(KResourceModule::GetAppDataPath(), env.doc);
  EXPECT_EQ(KResourceModule::DocumentPath(), env.doc + "/");
  EXPECT_EQ(KResourceModule::DocumentPathWithProtocol, "file://" + env.doc + "/");
  EXPECT_EQ(KResourceModule::GetFileProtocol(), "file://");
}

TEST(KResourceModuleTest, DebugBuildsLogThePaths) {
  StorageEnv env;
  Engine::LogCapture log;
  KResourceModule::InitResourcePath();
  // The debug flag is still off during the first call, so a count of zero shows that the flag
  // gates the output.
  EXPECT_EQ(log.Count("ResourceManager"), 0);
  Application::isDebugBuild = true;
  KResourceModule::InitResourcePath();
  // The flag is static and would otherwise leak into whatever runs next.
  Application::isDebugBuild = false;
  const std::string lines[] = {"ResourceManager ApplicationPath: jar:file://" + kApk + "!/assets",
                               "ResourceManager ProductPathWithProtocol: jar:file://" + kApk + "!/assets/",
                               "ResourceManager ProductPathWithoutProtocol: " + kApk + "!/assets/",
                               "ResourceManager DocumentResourcesPath: file://" + env.doc + "/", std::string(80, '=')};
  // Matches are gathered in log order. A line logged twice would appear twice in seen and a
  // swapped pair would appear swapped, so one comparison checks presence, count and order. The
  // substring search allows for extra text around each line.
  std::vector<std::string> seen;
  for (const auto& e : log.Entries())
    for (const auto& line : lines)
      if (e.message.find(line) != std::string::npos) seen.push_back(line);
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(lines), std::end(lines)));  // each once, in order
}

TEST(KResourceModuleTest, DesktopAndIosPaths) {
  StorageEnv env;
  // Platform and raw paths go in before InitResourcePath, which derives everything below from
  // them.
  Application::platform = RuntimePlatform::WindowsPlayer;
  Application::dataPath = "C:\\Game\\Game_Data";
  Application::streamingAssetsPath = "C:\\Game\\Game_Data\\StreamingAssets";
  KResourceModule::InitResourcePath();
  EXPECT_EQ(KResourceModule::BundlesPathRelative(), "Bundles/Windows/");
  // Backslashes become forward slashes, and the closing slash is added.
  EXPECT_EQ(KResourceModule::ProductPath(), "C:/Game/Game_Data/StreamingAssets/");
  EXPECT_EQ(KResourceModule::ProductPathWithProtocol(), "file:///C:/Game/Game_Data/StreamingAssets/");
  EXPECT_EQ(KResourceModule::DocumentPathWithProtocol, "file:///" + env.doc + "/");

  Application::platform = RuntimePlatform::IPhonePlayer;
  Application::streamingAssetsPath = "/var/app/My Game.app/Data/Raw";
  KResourceModule::InitResourcePath();
  EXPECT_EQ(KResourceModule::BundlesPathRelative(), "Bundles/iOS/");
  // The URL form escapes the space as %20, while the plain product path below keeps it because it
  // names a real folder. The third slash here is the path's own first character.
  EXPECT_EQ(KResourceModule::ApplicationPath(), "file:///var/app/My%20Game.app/Data/Raw");
  EXPECT_EQ(KResourceModule::ProductPath(), "/var/app/My Game.app/Data/Raw/");
}

TEST(KResourceModuleTest, UnsupportedPlatformsFailAtConstruction) {
  StorageEnv env;
  Application::platform = RuntimePlatform::LinuxPlayer;
  EXPECT_THROW(KResourceModule::InitResourcePath(), std::runtime_error);
  Application::platform = RuntimePlatform::Android;
  // In the editor the name comes from the active build target and not from Application::platform:
  // the platform is still Android here, yet "WebGL" throws.
  Application::isEditor = true;
  KResourceModule::_editorActiveBuildTarget = "WebGL";
  EXPECT_THROW(KResourceModule::GetBuildPlatformName(), std::runtime_error);
  // Both Windows targets map to the one name "Windows", so they share a bundle folder.
  const std::pair<const char*, const char*> targets[] = {
      {"StandaloneOSX", "MacOS"}, {"Android", "Android"}, {"iOS", "iOS"}, {"StandaloneWindows", "Windows"}, {"StandaloneWindows64", "Windows"}};
  for (const auto& [target, name] : targets) {
    KResourceModule::_editorActiveBuildTarget = target;
    EXPECT_EQ(KResourceModule::GetBuildPlatformName(), name);
  }
  // The target is static as well, so it is emptied for the tests that follow.
  KResourceModule::_editorActiveBuildTarget.clear();
}

TEST(KResourceModuleTest, SearchOnAndroidGivesTheJarFormForPackagedFiles) {
  StorageEnv env;
  env.Pkg("config.json", "{}");
  KResourceModule::UseDocFiles = false;
  std::optional<std::string> path;
  // The second argument asks for a file protocol, yet false still gives a jar URL for a packaged
  // Android file. This overload returns where the file was found and fills path; the short one
  // returns the path alone.
  EXPECT_EQ(KResourceModule::GetResourceFullPath("config.json", false, path, false), GetResourceFullPathType::InApp);
  EXPECT_EQ(path, "jar:file://" + kApk + "!/assets/config.json");
  EXPECT_EQ(KResourceModule::GetResourceFullPath("config.json"), "jar:file://" + kApk + "!/assets/config.json");
}

TEST(KResourceModuleTest, SearchPrefersTheDocumentCopyWhenAllowed) {
  // Either flag is enough to let the document copy win. With both off, the packaged file is chosen
  // even though a document copy exists.
  struct Case {
    bool useDocFiles, containDocFiles;
    GetResourceFullPathType expect;
  } cases[] = {{false, false, GetResourceFullPathType::InApp},
               {true, false, GetResourceFullPathType::InDocument},
               {false, true, GetResourceFullPathType::InDocument},
               {true, true, GetResourceFullPathType::InDocument}};
  for (const auto& c : cases) {
    // A new environment for each case keeps the files of one case from affecting the next.
    StorageEnv env;
    env.Pkg("version.txt", "1.0.0");
    env.Doc("version.txt", "1.0.1");
    KResourceModule::UseDocFiles = c.useDocFiles;
    std::optional<std::string> path;
    EXPECT_EQ(KResourceModule::GetResourceFullPath("version.txt", false, path, c.containDocFiles), c.expect);
    if (c.expect == GetResourceFullPathType::InDocument) {
      EXPECT_EQ(path, env.doc + "/version.txt");
      EXPECT_EQ(KResourceModule::GetResourceFullPath("version.txt", true, path, c.containDocFiles), c.expect);
      EXPECT_EQ(path, "file://" + env.doc + "/version.txt");
    }
  }
}

TEST(KResourceModuleTest, ResourceNowhereIsInvalidWithOneWarning) {
  StorageEnv env;
  Engine::LogCapture log;
  // The old value proves that a miss resets the output instead of leaving it as it was.
  std::optional<std::string> path = "stale";
  EXPECT_EQ(KResourceModule::GetResourceFullPath("nowhere.txt", false, path, true), GetResourceFullPathType::Invalid);
  EXPECT_EQ(path, std::nullopt);
  // Counted before the next lookup, which may log a warning of its own.
  EXPECT_EQ(log.Count("[Not Found] StreamingAssetsPath Url Resource: nowhere.txt", LogType::Warning), 1);
  // The short overload has no result kind to return, so an empty string stands for a miss.
  EXPECT_EQ(KResourceModule::GetResourceFullPath("nowhere.txt"), "");
  log.Clear();
  // An empty name is reported as an error, apart from the warning for a name that is not found.
  KResourceModule::GetResourceFullPath("", false, path, false);
  EXPECT_EQ(log.Count("尝试获取一个空的资源路径！", LogType::Error), 1);
}

TEST(KResourceModuleTest, PackagedReads) {
  StorageEnv env;
  env.Pkg("stage", "Develop");
  EXPECT_TRUE(KResourceModule::IsStreamingAssetsExists("stage"));
  EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists("nope"));
  EXPECT_EQ(KResourceModule::LoadSyncFromStreamingAssets("stage"), "Develop");
  // A plain EXPECT_THROW would not check the message, so the exception is caught by hand;
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    KResourceModule::LoadSyncFromStreamingAssets("nope");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not exist StreamingAssets path: nope");
  }
  // Outside the packaged files there is nothing to read, whatever the path says.
  TestSupport::WriteRaw(env.root + "/secret", "s");
  EXPECT_FALSE(KResourceModule::IsStreamingAssetsExists("../secret"));
  EXPECT_THROW(KResourceModule::LoadSyncFromStreamingAssets("../secret"), std::runtime_error);
}

TEST(KResourceModuleTest, ReadAllBytesLogsAMissingFile) {
  StorageEnv env;
  Engine::LogCapture log;
  // A missing file gives nullopt, which keeps it distinct from a file that exists but is empty.
  EXPECT_EQ(KResourceModule::ReadAllBytes(env.doc + "/missing"), std::nullopt);
  EXPECT_EQ(log.Count("ReadAllBytes file not found: " + env.doc + "/missing", LogType::Error), 1);
  // The explicit length matters: the data starts with a zero byte, so a string built from the bare
  // literal would be empty.
  env.Doc("x.bin", std::string("\0\1\2", 3));
  EXPECT_EQ(KResourceModule::ReadAllBytes(env.doc + "/x.bin"), std::string("\0\1\2", 3));
}

TEST(KResourceModuleTest, EditorCaseCheck) {
  StorageEnv env;
  env.Doc("Textures/Hero.png", "png");
  // Despite the name, true means that the path exists with exactly this case. A name differing
  // only in case gives false, and so does a missing file.
  EXPECT_TRUE(KResourceModule::FileExistsWithDifferentCase(env.doc + "/Textures/Hero.png"));
  EXPECT_FALSE(KResourceModule::FileExistsWithDifferentCase(env.doc + "/Textures/hero.png"));
  EXPECT_FALSE(KResourceModule::FileExistsWithDifferentCase(env.doc + "/Textures/none.png"));
}

TEST(KResourceModuleTest, InstanceKeepsTheFirstFlag) {
  StorageEnv env;
  // The first call in the process fixes the flag and later arguments are ignored. The test
  // therefore needs to be the first user of Instance: an earlier call with true would make the
  // last check fail.
  KResourceModule& first = KResourceModule::Instance(false);
  KResourceModule& second = KResourceModule::Instance(true);
  EXPECT_EQ(&first, &second);
  EXPECT_FALSE(KResourceModule::GetIsSimulateHotUpdate());
}

TEST(KEngineAndroidPluginTest, ForwardsToTheAssetClass) {
  StorageEnv env;
  env.Pkg("LuaPlain/init.lua", "return 1");
  EXPECT_TRUE(KEngineAndroidPlugin::AndroidHelper());
  EXPECT_TRUE(KEngineAndroidPlugin::IsAssetExists("LuaPlain/init.lua"));
  EXPECT_EQ(KEngineAndroidPlugin::GetAssetString("LuaPlain/init.lua"), "return 1");
  EXPECT_EQ(KEngineAndroidPlugin::GetAssetBytes("LuaPlain/init.lua"), "return 1");
  // A missing asset gives nullopt from both getters, unlike LoadSyncFromStreamingAssets, which
  // throws.
  EXPECT_EQ(KEngineAndroidPlugin::GetAssetBytes("missing"), std::nullopt);
  EXPECT_EQ(KEngineAndroidPlugin::GetAssetString("missing"), std::nullopt);
}

TEST(KEngineAndroidPluginDeathTest, MissingJavaClassRaises) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the helper is looked up anew
  // The block runs in a child process, so its result travels in the exit code: 3 for the expected
  // message, 4 for another runtime_error, 5 if nothing was thrown. The empty pattern accepts any
  // error output.
  EXPECT_EXIT(
      {
        Android::AssetHelper::SetAssetsFolder("");
        try {
          KEngineAndroidPlugin::IsAssetExists("stage");
        } catch (const std::runtime_error& e) {
          std::exit(std::string(e.what()).starts_with("[KEngineAndroidPlugin]Error on Android Plugin.") ? 3 : 4);
        }
        std::exit(5);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace Halvorn
