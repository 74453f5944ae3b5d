// The file search strategy, the static readers and writers and the plain Lua lookup of ResMgr.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Log.h"
#include "core/AppEntry.h"
#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

using Engine::LogType;
using namespace std::string_literals;
using TestSupport::StorageEnv;

// Each row lays down version and stage files, runs the strategy, then checks the flag and the one
// log line naming the branch taken. The document folder is used only when its version is strictly
// bigger and its stage does not differ from the packaged one. A missing document stage counts as
// equal, since the local stage then reads as the packaged one, so 1.0.1 wins over 1.0.0 in that
// row.
TEST(ResMgrSearchStrategy, DecisionTable) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  struct Case {
    const char* what;
    std::optional<std::string> docVersion, docStage;
    std::string pkgVersion, pkgStage;
    bool useDocFiles;
    const char* log;
  } cases[] = {
      {"fresh install", std::nullopt, std::nullopt, "1.0.0", "Develop", false, "只有内部文件, UseDocFiles: false"},
      {"newer local version", "1.10.0", "Develop", "1.9.5", "Develop", true, "外部版本大, UseDocFiles: true"},
      {"equal versions", "1.9.5", "Develop", "1.9.5", "Develop", false, "外部版本小, UseDocFiles: false"},
      {"older local version", "1.9.4", "Develop", "1.9.5", "Develop", false, "外部版本小, UseDocFiles: false"},
      {"other stage", "2.0.0", "Production", "1.0.0", "Develop", false, "外部版本小, UseDocFiles: false"},
      {"no local stage", "1.0.1", std::nullopt, "1.0.0", "Develop", true, "外部版本大, UseDocFiles: true"},
      {"damaged local version", "1.x.9", "Develop", "1.0.0", "Develop", false, "外部版本小, UseDocFiles: false"},
      {"short local version", "1.3", "Develop", "1.2.9", "Develop", true, "外部版本大, UseDocFiles: true"},
  };
  for (const auto& c : cases) {
    // A new environment for each row keeps files from leaking into the next. The row without a
    // local stage follows one that wrote "Production"; a leftover stage file there would turn its
    // expected true into false.
    StorageEnv env;
    env.Pkg("version.txt", c.pkgVersion);
    env.Pkg("stage", c.pkgStage);
    // None means the file is not written at all, which is what makes the first row a fresh
    // install.
    if (c.docVersion) env.Doc("version.txt", *c.docVersion);
    if (c.docStage) env.Doc("stage", *c.docStage);
    KResourceModule::UseDocFiles = !c.useDocFiles;  // the strategy must set it either way
    // The capture starts after the files are laid down, so it counts only what the strategy logs.
    Engine::LogCapture log;
    ResMgr::SetFileSearchStrategy();
    EXPECT_EQ(KResourceModule::UseDocFiles, c.useDocFiles) << c.what;
    EXPECT_EQ(log.Count(c.log), 1) << c.what;
  }
}

// With no document stage written, the stages agree, so the false flag can only come from the
// version text that does not parse.
TEST(ResMgrSearchStrategy, DamagedVersionTextWarns) {
  StorageEnv env;
  env.Pkg("version.txt", "1.0.0");
  env.Pkg("stage", "Develop");
  env.Doc("version.txt", "garbage");
  Engine::LogCapture log;
  ResMgr::SetFileSearchStrategy();
  EXPECT_FALSE(KResourceModule::UseDocFiles);
  // Damage is reported as a warning and the comparison answers false, so unreadable local text
  // falls back to the packaged files.
  EXPECT_EQ(log.Count("IsBiggerThan: version text does not parse", LogType::Warning), 1);
}

TEST(ResMgrVersions, IsBiggerThanTable) {
  struct Case {
    const char* self;
    const char* other;
    bool bigger;
  } cases[] = {
      {"1.10.0", "1.9.5", true}, {"1.9.5", "1.10.0", false}, {"1.2.3", "1.2.3", false}, {"2.0.0", "1.99.99", true},
      {"1.2.4", "1.2.3", true},  {" 1 . 2 . 4 ", "1.2.3", true}, {"1.2.3\n", "1.2.3", false}, {"1.2.3.9", "1.2.3.1", false},
      {"1..1", "1.0.0", true},   {"1.3", "1.2.9", true},       {"1", "0.9.9", true},        {"1.2", "1.2.0", false},
      {"-1.0.0", "0.0.0", false}, {"1.a.0", "1.0.0", false},     {"1.0.0", "1.a.0", false},  {"99999999999.0.0", "1.0.0", false},
      {"1.0.0", "1.+-5.0", false}, {"1.+5.0", "1.4.0", true},   {"1.0.0", "1.++5.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ResMgr::IsBiggerThan(c.self, c.other), c.bigger) << c.self << " > " << c.other;
}

// The second argument lets one call read the document copy while UseDocFiles is off; with the flag
// on, the document copy is taken without it.
TEST(ResMgrReaders, LoadFileBytesFollowsTheSwitches) {
  StorageEnv env;
  env.Pkg("config.json", "packaged");
  env.Doc("config.json", "downloaded");
  KResourceModule::UseDocFiles = false;
  EXPECT_EQ(ResMgr::LoadFileBytes("config.json", false), "packaged");
  EXPECT_EQ(ResMgr::LoadFileBytes("config.json", true), "downloaded");
  KResourceModule::UseDocFiles = true;
  EXPECT_EQ(ResMgr::LoadFileBytes("config.json", false), "downloaded");
  // A file found in neither place gives none here, while the reader for packaged files alone
  // throws.
  EXPECT_EQ(ResMgr::LoadFileBytes("nowhere.json", true), std::nullopt);
}

// The local readers prefer the document copy and fall back to the package; the package readers
// ignore the document copy even when its version is newer.
TEST(ResMgrReaders, VersionsStagesAndPackagedCopies) {
  StorageEnv env;
  env.Pkg("version.txt", "1.0.0");
  env.Pkg("stage", "Develop");
  env.Doc("version.txt", "1.0.7");
  EXPECT_EQ(ResMgr::GetPackageVersion(), "1.0.0");
  EXPECT_EQ(ResMgr::GetLocalVersion(), "1.0.7");
  EXPECT_EQ(ResMgr::GetLocalStage(), "Develop");  // no document copy: the packaged one
  EXPECT_EQ(ResMgr::GetPackageStage(), "Develop");
  EXPECT_THROW(ResMgr::LoadInAppFileBytes("missing"), std::runtime_error);
}

TEST(ResMgrReaders, UnzipReaders) {
  StorageEnv env;
  env.Pkg("list.gz", Util::Zip("packaged list"));
  env.Doc("list.gz", Util::Zip("downloaded list"));
  // The flag steers LoadAndUnzipFile alone; the in-app reader below still gives the packaged list.
  KResourceModule::UseDocFiles = true;
  EXPECT_EQ(ResMgr::LoadAndUnzipFile("list.gz"), "downloaded list");
  EXPECT_EQ(ResMgr::LoadAndUnzipInAppFile("list.gz"), "packaged list");
  // A missing file reads as empty text, but one that exists and is not gzip throws, so callers can
  // tell damage from absence.
  EXPECT_EQ(ResMgr::LoadAndUnzipFile("missing.gz"), "");
  env.Doc("bad.gz", "not gzip");
  EXPECT_THROW(ResMgr::LoadAndUnzipFile("bad.gz"), std::runtime_error);
}

// Both writers keep the relative path below the document folder and create the folders it needs.
TEST(ResMgrWriters, CopyAndWriteIntoTheDocumentFolder) {
  StorageEnv env;
  env.Pkg("Bundles/Android/ui/main.ab", "bundle bytes");
  ResMgr::CopyFile("Bundles/Android/ui/main.ab");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/Bundles/Android/ui/main.ab"), "bundle bytes");
  ResMgr::WriteDocFile("PreHotUpdate/version.txt", "1.2.3");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/PreHotUpdate/version.txt"), "1.2.3");
  // A second write replaces the file; appending would leave "1.2.31.2.4".
  ResMgr::WriteDocFile("PreHotUpdate/version.txt", "1.2.4");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/PreHotUpdate/version.txt"), "1.2.4");
}

TEST(ResMgrWriters, PathsLeavingTheDocumentFolderAreRefused) {
  StorageEnv env;
  env.Pkg("x", "packaged");
  // The link points from inside the document folder to its parent, so "up/x" looks harmless as
  // text and leaves the folder only once the link is followed.
  fs::create_directory_symlink(env.root, env.doc + "/up");
  // The s suffix keeps the bytes after the embedded zero. Without it that entry would be plain
  // "x", an allowed name that does exist in the package. The backslash entry shows that
  // backslashes count as separators on this platform too.
  const std::string refused[] = {"../x", "a/../../x", env.root + "/x", "/tmp/x", "a\\..\\..\\x", "x\0.txt"s, "", "up/x"};
  for (const auto& rel : refused) {
    Engine::LogCapture log;
    ResMgr::WriteDocFile(rel, "evil");
    ResMgr::CopyFile(rel);
    // One error comes from the write and one from the copy, so neither writer skips the check.
    EXPECT_EQ(log.Count("refused path", LogType::Error), 2) << rel;
  }
  // Nothing was written anywhere: only the folders the environment made, the link and the package.
  std::vector<std::string> files;
  // The iterator does not follow directory links by default, so the link back to the root causes
  // no endless walk. The link test has to be there because is_directory looks through the link and
  // would leave doc/up out of the list.
  for (const auto& e : fs::recursive_directory_iterator(env.root))
    if (e.is_symlink() || !e.is_directory()) files.push_back(e.path().lexically_relative(env.root).generic_string());
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"doc/up", "pkg/x"}));
}

// An app component as far as the resource side sees it: its switches.
struct FakeApp : AppEntry {
  void GotoGame() override {}
  void FinishHotUpdate() override {}
  Engine::Component* RoutineHost() override { return nullptr; }
};

// The app component with its plain-Lua switch on, for the length of a test.
struct PlainLuaOn {
  FakeApp app;
  PlainLuaOn() {
    app.DebugPlainLua = true;
    AppEntry::SetCurrent(&app);
  }
  // The destructor body runs before the members are destroyed, so the current app never points at
  // a dead FakeApp.
  ~PlainLuaOn() { AppEntry::SetCurrent(nullptr); }
};

// GetLuaFile takes the name by reference and rewrites it to the place it read from: a path
// relative to the package for a packaged file, a full path for a document copy.
TEST(ResMgrPlainLua, DocumentCopyWinsOverThePackagedOne) {
  StorageEnv env;
  PlainLuaOn plain;
  env.Pkg("LuaPlain/game/main.lua", "packaged");
  std::string name = "game/main.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(name), "packaged");
  EXPECT_EQ(name, "LuaPlain/game/main.lua");
  env.Doc("LuaPlain/game/main.lua", "document");
  // The first call has rewritten the name, so it must be set again before the second lookup.
  name = "game/main.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(name), "document");
  EXPECT_EQ(name, env.doc + "/LuaPlain/game/main.lua");
}

// The mapping lower-cases the name, turns backslashes into slashes, drops a leading slash and adds
// ".lua" if it is missing. "/game\main.lua" becomes "game/main.lua" and then gets the LuaPlain
// folder in front. No Lua files are planted, so success says nothing about existence.
TEST(ResMgrPlainLua, PathForms) {
  StorageEnv env;
  struct Case {
    const char* in;
    const char* plain;
  } cases[] = {{"Game/Main", "LuaPlain/game/main.lua"},
               {"/game\\main.lua", "LuaPlain/game/main.lua"},
               {"utils/stringutil.lua", "LuaPlain/utils/stringutil.lua"}};
  for (const auto& c : cases) {
    std::string plain;
    ASSERT_TRUE(ResMgr::TryGetPlainLuaPath(c.in, plain)) << c.in;
    EXPECT_EQ(plain, c.plain);
    ASSERT_TRUE(ResMgr::TryGetPlainLuaDocumentPath(c.in, plain));
    EXPECT_EQ(plain, env.doc + "/" + c.plain);
  }
  // One string goes through all the refused names, which shows that a refusal leaves the caller's
  // output as it was.
  std::string plain = "untouched";
  for (const char* bad : {"", "../secret", "a/../../b", "..\\..\\b"}) {
    EXPECT_FALSE(ResMgr::TryGetPlainLuaPath(bad, plain)) << bad;
    EXPECT_FALSE(ResMgr::TryGetPlainLuaDocumentPath(bad, plain)) << bad;
  }
  EXPECT_EQ(plain, "untouched");
}

TEST(ResMgrPlainLua, MissingSourcesAndExistence) {
  StorageEnv env;
  PlainLuaOn plain;
  env.Pkg("LuaPlain/init.lua", "return 1");
  env.Doc("LuaPlain/net/network.lua", "return 2");
  // This file lies exactly where "../../secret.lua" leads from the document LuaPlain folder, so
  // the empty result below means the path was refused, not that nothing was there.
  TestSupport::WriteRaw(env.root + "/secret.lua", "return 3");
  std::string name = "nothing.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(name), std::nullopt);
  // A miss leaves the name alone, unlike a hit.
  EXPECT_EQ(name, "nothing.lua");
  name = "../../secret.lua";
  EXPECT_EQ(ResMgr::GetLuaFile(name), std::nullopt);
  // LuaFileExist accepts either copy and a name without extension; the two checks further down
  // each look in one place only.
  EXPECT_TRUE(ResMgr::LuaFileExist("init"));
  EXPECT_TRUE(ResMgr::LuaFileExist("net/network"));
  EXPECT_FALSE(ResMgr::LuaFileExist("nothing"));
  EXPECT_TRUE(ResMgr::PlainLuaFileExists("init.lua"));
  EXPECT_FALSE(ResMgr::PlainLuaDocumentFileExists("init.lua"));
  EXPECT_TRUE(ResMgr::PlainLuaDocumentFileExists("net/network.lua"));
}

// The switches are read at each call, not stored. Reading from local files needs the editor and
// EditorLoadBundle off, and a missing app component counts as all switches off.
TEST(ResMgrSwitches, ReadThroughTheRunningAppComponent) {
  StorageEnv env;
  EXPECT_FALSE(ResMgr::IsPlainLuaDebugEnabled());
  Engine::Application::isEditor = true;
  EXPECT_TRUE(ResMgr::IsReadFromLocal());  // no app component: its switch reads as off
  Engine::Application::isEditor = false;
  FakeApp app;
  AppEntry::SetCurrent(&app);
  auto& switches = app;
  switches.DebugPlainLua = true;  // later changes are seen
  EXPECT_TRUE(ResMgr::IsPlainLuaDebugEnabled());
  EXPECT_FALSE(ResMgr::IsReadDirect());
  EXPECT_FALSE(ResMgr::IsReadFromLocal());
  Engine::Application::isEditor = true;
  EXPECT_TRUE(ResMgr::IsReadDirect());
  EXPECT_TRUE(ResMgr::IsReadFromLocal());
  switches.EditorLoadBundle = true;
  EXPECT_FALSE(ResMgr::IsReadFromLocal());
  // The app is a local variable, so it has to be unregistered before the test returns.
  AppEntry::SetCurrent(nullptr);
  EXPECT_FALSE(ResMgr::IsPlainLuaDebugEnabled());
}

}  // namespace
}  // namespace Halvorn
