// The on-demand files' version list: the line format, where the list is read from, and the two
// lookups with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "hotupdate/DownloadHandlerFileRange.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/WebFileDownloader.h"
#include "platform/engine/EngineLog.h"
#include "resources/ResMgr.h"

namespace Halvorn {
namespace {

using Engine::LogType;

// Feeds hand-written version lists to DynamicFileVersionList and checks what becomes of each line,
// first in the parser and then through lookups by resource path. Lists are read from a zipped file
// in the package or document folder, and LoadList has to run before a lookup can find anything.
// Further tests go through the hooks that InstallResourceSource sets for ResMgr and Util. Those
// hooks and the current list in GameVersion are static, so tests that use them reset them. kA and
// kB serve as well-formed MD5 texts of 32 hex digits.
const std::string kA = "0123456789abcdef0123456789abcdef";
const std::string kB = "fedcba9876543210fedcba9876543210";

TEST(DynamicFileVersionList, ParsesTheLineFormat) {
  Engine::LogCapture log;
  // Four lines become entries: intro, whose line ends in CR LF; bundle/x, whose size has spaces
  // around it; the one with an empty name and size; and last, which has no line end. The blank
  // line yields nothing, a=b has too few fields, and 12kb is not a number.
  const std::string text = "video/intro.mp4=" + kA + "=1234\r\n\nbundle/x=" + kB + "= 77 \r\na=b\n=" + kA +
                           "=\nbad=" + kA + "=12kb\nlast=" + kB + "=5";
  auto entries = DynamicFileVersionList::ParseVersionListText(text, "http://cdn/x/dynamicres//");
  ASSERT_EQ(entries.size(), 4u);
  const FileVersion& intro = entries.at("video/intro.mp4");
  EXPECT_EQ(intro.MD5, kA);
  EXPECT_EQ(intro.Size, 1234);
  EXPECT_EQ(intro.Priority, 0);
  // Both slashes at the end of the base are dropped and a single one is put in.
  EXPECT_EQ(intro.Url, "http://cdn/x/dynamicres/video/intro.mp4." + kA);
  EXPECT_EQ(entries.at("bundle/x").Size, 77);
  EXPECT_EQ(entries.at("").Size, 0);  // an empty first field still makes an entry
  EXPECT_EQ(entries.at("last").Size, 5);
  EXPECT_EQ(log.Count("Invalid file info: a"), 1);
  EXPECT_EQ(log.Count("Invalid file info: bad"), 1);
  // An empty base adds no slash, so the URL stays relative.
  EXPECT_EQ(DynamicFileVersionList::ParseVersionListText("n=" + kA + "=1", "").at("n").Url, "n." + kA);
}

TEST(DynamicFileVersionList, LookupsCutThePrefixAndRefuseWhatIsUnsafe) {
  Engine::LogCapture log;
  DynamicFileVersionList list;
  EXPECT_EQ(list.GetFilePath("dynamicres/video/intro.mp4"), std::nullopt);  // nothing loaded
  // A lookup before LoadList returns nothing and does not report the name as unknown.
  EXPECT_EQ(log.Count("fileName not found"), 0);

  TestSupport::StorageEnv env;
  // The second name climbs out of the folder and the third has a malformed MD5. Loading accepts
  // both lines, and the lookups refuse them.
  env.Pkg("Bundles/Android/dynamicres_version_list",
          Util::Zip("video/intro.mp4=" + kA + "=10\n../up=" + kA + "=1\nshort=abc=1\n"));
  list.LoadList("http://cdn/1.0/Bundles/Android/dynamicres/");
  // The leading dynamicres/ is cut from the request, because the base URL already ends in that
  // folder.
  EXPECT_EQ(list.GetFilePath("dynamicres/video/intro.mp4"),
            "http://cdn/1.0/Bundles/Android/dynamicres/video/intro.mp4." + kA);
  EXPECT_EQ(list.GetFileMd5("dynamicres/video/intro.mp4"), kA);
  EXPECT_EQ(list.GetFileMd5("dynamicres/unknown"), std::nullopt);
  EXPECT_EQ(log.Count("fileName not found in remote version list: unknown", LogType::Log), 1);
  EXPECT_EQ(list.GetFilePath("dynamicres/../up"), std::nullopt);
  EXPECT_EQ(list.GetFileMd5("dynamicres/short"), std::nullopt);
  // One error for each of the two refused lookups; an unknown name is logged as a plain message
  // instead.
  EXPECT_EQ(log.Count("the dynamic version list entry", LogType::Error), 2);

  // The document copy wins; without either copy the list is empty.
  env.Doc("Bundles/Android/dynamicres_version_list", Util::Zip("other=" + kB + "=3\n"));
  list.LoadList("http://cdn");
  EXPECT_EQ(list.GetFileMd5("dynamicres/other"), kB);
  // The document copy replaces the packaged list and is not merged with it.
  EXPECT_EQ(list.GetFileMd5("dynamicres/video/intro.mp4"), std::nullopt);
  EXPECT_EQ(list.RemoteVersionListContent, "other=" + kB + "=3\n");
  std::filesystem::remove(env.doc + "/Bundles/Android/dynamicres_version_list");
  std::filesystem::remove(env.pkg + "/Bundles/Android/dynamicres_version_list");
  list.LoadList("http://cdn");
  // Remote is set but empty, unlike in a list that was never loaded.
  EXPECT_TRUE(list.Remote && list.Remote->empty());
  EXPECT_EQ(log.Count("Bundles/Android/dynamicres_version_list is null", LogType::Error), 1);
}

TEST(DynamicFileVersionList, TheResourceManagerAsksTheCurrentList) {
  DynamicFileVersionList::InstallResourceSource();
  GameVersion::DynamicFileVersion.reset();
  // The hook is installed while there is no current list, and it must cope with that.
  EXPECT_EQ(ResMgr::DynamicFiles.GetFilePath("dynamicres/x"), std::nullopt);
  TestSupport::StorageEnv env;
  env.Pkg("Bundles/Android/dynamicres_version_list", Util::Zip("x=" + kA + "=1"));
  auto list = std::make_shared<DynamicFileVersionList>();
  list->LoadList("http://cdn");
  GameVersion::DynamicFileVersion = list;
  // The hook was installed before this list existed, so it looks up the current list on each call.
  EXPECT_EQ(ResMgr::DynamicFiles.GetFilePath("dynamicres/x"), "http://cdn/x." + kA);
  EXPECT_EQ(ResMgr::DynamicFiles.GetFileMd5("dynamicres/x"), kA);
  auto downloader = ResMgr::DynamicFiles.CreateDownloader();
  EXPECT_NE(dynamic_cast<FileDownloader::WebFileDownloader*>(downloader.get()), nullptr);
  GameVersion::DynamicFileVersion.reset();
  ResMgr::DynamicFiles = {};
  using Pool = FileDownloader::DownloadHandlerFileRange::CachedBuffer;
  // Puts at least one buffer into the pool, so that the count of zero below shows the clearing
  // worked.
  Pool::CollectBuffer(Pool::GetBuffer());
  ASSERT_TRUE(ResMgr::ClearDownloadBuffers);
  ResMgr::ClearDownloadBuffers();  // what disposing the assets calls
  EXPECT_EQ(Pool::Count(), 0u);
  EXPECT_TRUE(FileDownloader::IsMd5Text(kA));
  EXPECT_TRUE(FileDownloader::IsMd5Text("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_FALSE(FileDownloader::IsMd5Text(kA + "0"));
  // The 17th character is g, which is no hex digit; the length is right.
  EXPECT_FALSE(FileDownloader::IsMd5Text("0123456789abcdeg0123456789abcdef"));
}

TEST(DynamicFileVersionList, RemoveOldFilesListsWhatIsMissingAndDropsWhatIsStale) {
  namespace fs = std::filesystem;
  TestSupport::StorageEnv env;
  const std::string right = "right bytes", dyn = "Bundles/Android/dynamicres/";
  const std::string rightMd5 = Util::md5(right);
  // Five cases: ok matches its MD5 and stays, stale has other bytes, missing has no file, folder
  // has a directory in its place, and the sound bank is outdated.
  env.Pkg("Bundles/Android/dynamicres_version_list",
          Util::Zip("ok=" + rightMd5 + "=11\nstale=" + kA + "=1\nmissing=" + kB + "=1\nfolder=" + kA +
                    "=1\nsoundbanks/s.bnk=" + kB + "=1\n"));
  env.Doc(dyn + "ok", right);
  env.Doc(dyn + "stale", "old");
  env.Doc(dyn + "soundbanks/s.bnk", "old");
  // The inner directory makes the path non-empty, so removing it has to be recursive.
  fs::create_directories(env.doc + "/" + dyn + "folder/inside");
  Engine::LogCapture log;
  DynamicFileVersionList list;
  list.LoadList("http://cdn");
  auto missing = list.RemoveOldFiles();
  // Sorted because the order of the result is not part of what is checked.
  std::sort(missing.begin(), missing.end());
  // The sound bank is absent although its file is deleted, so it is not fetched ahead of use.
  EXPECT_EQ(missing, (std::vector<std::string>{"folder", "missing", "stale"}));
  EXPECT_TRUE(fs::exists(env.doc + "/" + dyn + "ok"));
  EXPECT_FALSE(fs::exists(env.doc + "/" + dyn + "stale"));
  EXPECT_FALSE(fs::exists(env.doc + "/" + dyn + "folder"));
  EXPECT_FALSE(fs::exists(env.doc + "/" + dyn + "soundbanks/s.bnk"));  // deleted, fetched only on demand
  EXPECT_EQ(log.Count("Remove old file: "), 2);
  // Paths through i18n_res are left out.
  EXPECT_FALSE(list.IsValidResPath("a/i18n_res/b"));
  EXPECT_TRUE(list.IsValidResPath("a/b"));
}

TEST(DynamicFileVersionList, DownloadAllBeforeAnyInitDoesNothingAndTheSwitchIsWired) {
  GameVersion::DynamicFileVersion.reset();
  Util::Forwarding = {};
  DynamicFileVersionList::InstallResourceSource();
  ASSERT_TRUE(Util::Forwarding.DownloadAllDynamicFiles);
  Engine::LogCapture log;
  Util::DownloadAllDynamicFiles();  // no list yet
  GameVersion::DynamicFileVersion = std::make_shared<DynamicFileVersionList>();
  // A pending file is planted by hand, so there would be something to download if the missing Init
  // were ignored.
  GameVersion::DynamicFileVersion->_filesToDownload = {"x"};
  Util::DownloadAllDynamicFiles();  // a list that never ran Init
  // The hook did take the call: Util logs this line when none is installed.
  EXPECT_EQ(log.Count("nothing handles this switch"), 0);
  EXPECT_EQ(log.Count("DownloadDynamicFile"), 0);
  GameVersion::DynamicFileVersion.reset();
  // The hooks are static and would otherwise stay installed for later tests.
  Util::Forwarding = {};
  ResMgr::DynamicFiles = {};
}

}  // namespace
}  // namespace Halvorn
