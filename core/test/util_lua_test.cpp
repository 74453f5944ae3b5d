// The Lua surfaces of the storage side (Util, KResourceModule, ResourcePath, ResMgr) and the
// calls from the framework into Lua modules, in the app's real Lua environment.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/test/AppFixture.h"
#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/lua/Error.h"
#include "platform/lua/Table.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace fs = std::filesystem;

namespace Halvorn::AppTest {
namespace {

// Short Lua scripts run in the app's own environment, and the C++ side compares the values they
// return with the files on disk and the log. SetUp registers the four Lua surfaces before any
// script runs, because the scripts reach them through the global Halvorn. Run returns a script's
// results in order, so r[0] is the first returned value. The tests cover both directions: Lua
// calling Util and the resource classes, and Util calling functions in Lua modules that a test has
// written first.
class StorageLuaTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterUtilLua();
    RegisterKResourceModuleLua();
    RegisterResourcePathLua();
    RegisterResMgrLua();
    KResourceModule::InitResourcePath();
    outside_ = TestSupport::FreshDir();
  }
  std::vector<Lua::Value> Run(const std::string& code) { return LuaModule::Instance()._luaEnv->DoString(code); }
  std::string outside_;  // a folder outside every root Lua may write to
};

TEST_F(StorageLuaTest, CodecsHashesAndOffsetsFromLua) {
  auto r = Run(R"(
    local U = Halvorn.Util
    local z = U.Zip("abc\0def")
    return U.Unzip(z), U.UnzipBytes(z), U.Unzip(nil), U.md5("abc"), U.MD5ToPath(U.MD5Path("lgame/x.lua")),
           U.Offset("a/b/ui_main.ab") == U.Offset("ui_main"), U.Strip(U.Escape("")), U.LUADLL,
           U.GetBaseVersion("1.2.3"), U.IsAndroid(), U.GetPlayformStr()
  )");
  ASSERT_EQ(r.size(), 11u);
  // The zero byte survives the way into Lua, through compression and back; the length of 7 is
  // needed to write the expected text in C++.
  EXPECT_EQ(r[0].As<std::string>(), std::string("abc\0def", 7));
  EXPECT_EQ(r[1].As<std::string>(), std::string("abc\0def", 7));
  // nil is accepted by Unzip and gives empty text, unlike bad data, which raises an error in the
  // next test.
  EXPECT_EQ(r[2].As<std::string>(), "");
  EXPECT_EQ(r[3].As<std::string>(), "900150983cd24fb0d6963f7d28e17f72");
  // Lua evaluates the inner MD5Path first, and that call stores the pair which MD5ToPath then
  // looks up.
  EXPECT_EQ(r[4].As<std::string>(), "lgame/x.lua");
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_EQ(r[6].As<std::string>(), "");
  EXPECT_EQ(r[7].As<std::string>(), Util::LUADLL);
  // Only the first two parts of the version are kept.
  EXPECT_EQ(r[8].As<std::string>(), "1.2");
  EXPECT_TRUE(r[9].As<bool>());
  EXPECT_EQ(r[10].As<std::string>(), "ANDROID");
}

TEST_F(StorageLuaTest, CorruptDataIsALuaError) {
  auto r = Run(R"(
    local ok, err = pcall(Halvorn.Util.Unzip, "definitely not gzip")
    return ok, tostring(err)
  )");
  // pcall turns the C++ exception into false plus a message, so the script itself ends normally.
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("gzip: invalid data"), std::string::npos) << r[1].As<std::string>();
}

TEST_F(StorageLuaTest, LuaWritesStayInsideTheDocumentAndCacheFolders) {
  // The cache folder is placed inside outside_, so one subfolder there may be written to while its
  // surroundings may not. The listing near the end depends on this contrast.
  Engine::Application::temporaryCachePath = outside_ + "/cache";
  fs::create_directories(outside_ + "/cache");
  Run(R"(
    local U, doc = Halvorn.Util, Halvorn.KResourceModule.DocumentPath
    U.WriteFile(doc .. "lua/ok.txt", "fine")
    U.WriteTextFile(doc .. "lua/ok2.txt", "fine too", false)
    U.WriteFile(")" + outside_ + R"(/cache/tmp.bin", "cached")
  )");
  EXPECT_EQ(TestSupport::ReadRaw(DataDir() + "/lua/ok.txt"), "fine");
  EXPECT_EQ(TestSupport::ReadRaw(DataDir() + "/lua/ok2.txt"), "fine too");
  EXPECT_EQ(TestSupport::ReadRaw(outside_ + "/cache/tmp.bin"), "cached");

  // The calls cover climbing out with "..", absolute paths elsewhere, a zero byte, backslashes as
  // separators, deleting the document root itself, and the destinations of copies and archives.
  // The escapes are read twice: '\\0' here is '\0' in the script, and so one zero byte in the
  // path.
  const std::string refused[] = {
      "U.WriteFile(doc .. '../escape.txt', 'x')",
      "U.WriteFile('" + outside_ + "/escape.txt', 'x')",
      "U.WriteFile(doc .. 'a\\0b', 'x')",
      "U.WriteTextFile(doc .. 'a\\\\..\\\\..\\\\escape.txt', 'x')",
      "U.WriteFile(doc .. 'sub/../../escape.txt', 'x', true)",
      "U.DeleteDir(doc)",
      "U.DeleteDir(doc .. '..')",
      "U.DeleteFile('" + outside_ + "/keep.txt')",
      "U.EnsureHaveDir('" + outside_ + "/made/x.txt')",
      "U.DirectoryCopy(doc .. 'lua', '" + outside_ + "/copy', nil, false)",
      "U.DirectoryCopy_1(doc .. 'lua', '" + outside_ + "/copy')",
      "U.PackZip(doc .. 'lua', '" + outside_ + "/out.zip')",
      "U.ZipFolder(doc .. 'lua', '" + outside_ + "/out.zip')",
      "Halvorn.ResMgr.WriteDocFile('../escape.txt', 'x')",
  };
  // The file has to exist before the loop, or a DeleteFile that went through would leave no trace.
  TestSupport::WriteRaw(outside_ + "/keep.txt", "keep");
  for (const auto& call : refused) {
    // Clearing before every call lets the check below demand exactly one logged refusal per call.
    log.Clear();
    // The refusal reaches the caller as a Lua error, not as a silent return.
    auto r = Run("local U, doc = Halvorn.Util, Halvorn.KResourceModule.DocumentPath\n"
                 "local ok, err = pcall(function() " + call + " end)\nreturn ok, tostring(err)");
    EXPECT_FALSE(r[0].As<bool>()) << call;
    EXPECT_NE(r[1].As<std::string>().find("refused path"), std::string::npos) << call << ": " << r[1].As<std::string>();
    EXPECT_EQ(log.Count("refused path", Engine::LogType::Error), 1) << call;
  }
  // Still present after the two refused DeleteDir calls, which would otherwise have removed it
  // with the document folder.
  EXPECT_TRUE(fs::is_directory(DataDir() + "/lua"));
  std::vector<std::string> outsideFiles;
  for (const auto& e : fs::recursive_directory_iterator(outside_)) outsideFiles.push_back(e.path().lexically_relative(outside_).string());
  std::sort(outsideFiles.begin(), outsideFiles.end());
  // Folders are listed here as well, so even an empty "made" or "copy" folder would fail the
  // comparison.
  EXPECT_EQ(outsideFiles, (std::vector<std::string>{"cache", "cache/tmp.bin", "keep.txt"}));
  // A write to ../escape.txt would have landed beside the data folder, which the listing of
  // outside_ cannot show.
  EXPECT_FALSE(fs::exists(fs::path(DataDir()).parent_path() / "escape.txt"));
  Engine::Application::temporaryCachePath.clear();
}

TEST_F(StorageLuaTest, PlayerDataFromLua) {
  // Stored preferences outlive a test, so they are cleared first for the defaults to apply and
  // again at the end.
  Engine::PlayerPrefs::DeleteAll();
  auto r = Run(R"(
    local U = Halvorn.Util
    local a = U.GetPlayerData("UDC_Language", nil)
    local b = U.GetPlayerData("UDC_Language", "en")
    U.SetPlayerData("UDC_UserId", "9")
    return a, b, U.GetPlayerData("UDC_UserId", "x")
  )");
  EXPECT_EQ(r[0].As<std::string>(), "");
  // The key was read once before with a nil default. Getting "en" now shows that reading does not
  // store the default it returns.
  EXPECT_EQ(r[1].As<std::string>(), "en");
  EXPECT_EQ(r[2].As<std::string>(), "9");
  Engine::PlayerPrefs::DeleteAll();
}

TEST_F(StorageLuaTest, CallScriptMethodRunsModuleFunctionsByPath) {
  // The file name is in lower case, while the calls ask for "Model/LoginModel", so the path's case
  // is folded on the way to the file.
  WriteLua("model/loginmodel.lua", R"(
    local M = { calls = 0, inner = {} }
    function M.DisposeAll(a, b) M.calls = M.calls + 1; return a + b, "ok" end
    function M.inner.deep(x) return x * 2 end
    function M.Fails() error("dispose went wrong") end
    return M
  )");
  auto r = Util::CallScriptMethod("Model/LoginModel", "DisposeAll", {Lua::Value(2), Lua::Value(3)});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].As<int>(), 5);
  EXPECT_EQ((*r)[1].As<std::string>(), "ok");
  // A dotted name is followed table by table: first inner, then the function deep inside it.
  auto deep = Util::CallScriptMethod("Model/LoginModel", "inner.deep", {Lua::Value(7)});
  ASSERT_TRUE(deep);
  EXPECT_EQ((*deep)[0].As<int>(), 14);
  // nullopt stands for a missing function, for a path that breaks off halfway as in inner.none.x,
  // and for a value that is not callable.
  EXPECT_EQ(Util::CallScriptMethod("Model/LoginModel", "Missing", {}), std::nullopt);
  EXPECT_EQ(Util::CallScriptMethod("Model/LoginModel", "inner.none.x", {}), std::nullopt);
  EXPECT_EQ(Util::CallScriptMethod("Model/LoginModel", "calls", {}), std::nullopt);  // not a function
  try {
    // An error raised inside the function is passed on as an exception and is not reported as
    // nullopt, so callers can tell a failed call from an absent function.
    Util::CallScriptMethod("Model/LoginModel", "Fails", {});
    ADD_FAILURE();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("dispose went wrong"), std::string::npos);
  }
  // From Lua: the arguments as one list, the results as an array.
  auto fromLua = Run(R"(
    local r = Halvorn.Util.CallScriptMethod("Model/LoginModel", "DisposeAll", {4, 5})
    local f = function(...) return select("#", ...), (...) end
    local m = Halvorn.Util.CallMethod({ f = f }, "f", {"a", "b", "c"})
    local none = Halvorn.Util.CallMethod({ f = f }, "f")
    return r[1], r[2], m[1], m[2], none[1], Halvorn.Util.CallScriptMethod("Model/LoginModel", "Missing", {}) == nil
  )");
  EXPECT_EQ(fromLua[0].As<int>(), 9);
  EXPECT_EQ(fromLua[1].As<std::string>(), "ok");
  // select("#") counts 3, so the list was spread into separate arguments and not passed as one
  // table.
  EXPECT_EQ(fromLua[2].As<int>(), 3);
  EXPECT_EQ(fromLua[3].As<std::string>(), "a");
  // Leaving the list out means no arguments at all; a single nil argument would have been counted
  // as 1.
  EXPECT_EQ(fromLua[4].As<int>(), 0);
  // The empty result of the C++ call reaches Lua as nil.
  EXPECT_TRUE(fromLua[5].As<bool>());
}

TEST_F(StorageLuaTest, CallScriptMethodAssertsAModuleTable) {
  // The module loads without error but returns a number, so there is no table to look for Dispose
  // in.
  WriteLua("app/init/deinit.lua", "return 5\n");
  try {
    Util::CallScriptMethod("app/init/deinit", "Dispose", {});
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Assert Failed! app/init/deinit Script Must Return Lua Table with functions!");
  }
  // The failure is both thrown and logged, and logged only once.
  EXPECT_EQ(log.Count("app/init/deinit Script Must Return Lua Table with functions!", Engine::LogType::Error), 1);
}

TEST_F(StorageLuaTest, ResourceSideFromLua) {
  // The script changes UseDocFiles to show that Lua can write it, and puts the old value back
  // because the setting is shared with later code.
  auto r = Run(R"(
    local K, R = Halvorn.KResourceModule, Halvorn.ResMgr
    local kind, path = K.GetResourceFullPath("version.txt", false, true)
    local bytes, read = R.GetLuaFile("init.lua")
    local rp = Halvorn.ResourcePath("version.txt", true)
    local old = K.UseDocFiles
    K.UseDocFiles = false
    local now = K.UseDocFiles
    K.UseDocFiles = old
    return kind, path, bytes, read, rp.CurrentPath, rp.IsDynamic, now, K.BundlesPathRelative,
           R.IsBiggerThan("1.10.0", "1.9.5"), R.LuaFileExist("init"), R.GetPackageVersion(),
           Halvorn.GetResourceFullPathType.InApp
  )");
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0].As<int>(), static_cast<int>(GetResourceFullPathType::InApp));
  // A packaged file is addressed as an entry inside an archive, which is what the part after "!"
  // names.
  EXPECT_EQ(r[1].As<std::string>(), "jar:file://" + PackagedDir() + "!/assets/version.txt");
  EXPECT_EQ(r[2].As<std::string>(), "return {}\n");
  // GetLuaFile returns the content together with the path it was read from.
  EXPECT_EQ(r[3].As<std::string>(), DataDir() + "/LuaPlain/init.lua");
  EXPECT_EQ(r[4].As<std::string>(), "jar:file://" + PackagedDir() + "!/assets/version.txt");
  EXPECT_FALSE(r[5].As<bool>());
  EXPECT_FALSE(r[6].As<bool>());
  EXPECT_EQ(r[7].As<std::string>(), "Bundles/Android/");
  // Versions are compared part by part as numbers: 10 is more than 9, whereas plain text order
  // would put "1.10.0" first.
  EXPECT_TRUE(r[8].As<bool>());
  EXPECT_TRUE(r[9].As<bool>());
  // The line break at the end of version.txt is kept, so callers get the file's text as stored.
  EXPECT_EQ(r[10].As<std::string>(), "1.0.0\n");
  EXPECT_EQ(r[11].As<int>(), 1);
}

TEST_F(StorageLuaTest, APackagedFileCopiedWrittenAndReadBackThroughTheStoragePaths) {
  // The packaged version is read, a note containing it is written to the document folder, and the
  // note is read back in two ways: by LoadFileBytes and through ResourcePath. CopyFile puts
  // version.txt itself into the document folder under the same relative name.
  auto r = Run(R"(
    local K, R = Halvorn.KResourceModule, Halvorn.ResMgr
    local packaged = R.LoadInAppFileBytes("version.txt")
    R.WriteDocFile("notes/first_run.txt", "packaged version " .. packaged)
    R.CopyFile("version.txt")
    local back = R.LoadFileBytes("notes/first_run.txt", true)
    local viaPath = Halvorn.ResourcePath("notes/first_run.txt", true).DocumentContent
    return packaged, back, viaPath, R.GetLocalVersion()
  )");
  EXPECT_EQ(r[0].As<std::string>(), "1.0.0\n");
  EXPECT_EQ(r[1].As<std::string>(), "packaged version 1.0.0\n");
  EXPECT_EQ(r[2].As<std::string>(), "packaged version 1.0.0\n");
  EXPECT_EQ(r[3].As<std::string>(), "1.0.0\n");  // the document copy now
  EXPECT_EQ(TestSupport::ReadRaw(DataDir() + "/version.txt"), "1.0.0\n");
  // Both files are removed by hand, so that later tests do not find document copies in place of
  // the packaged ones.
  fs::remove_all(DataDir() + "/notes");
  fs::remove(DataDir() + "/version.txt");
}

}  // namespace
}  // namespace Halvorn::AppTest
