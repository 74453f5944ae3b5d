/*
 * Drives LuaModule, which holds the app's current Lua environment, and LuaMgr, which keeps
 * environments of its own by tag. Tests write modules to disk with WriteLua, load them by name and
 * read the outcome from returned Lua values, thrown Lua::Error messages or the captured log. An
 * environment that LuaModule lets go of is closed only after two frames, so the tests on
 * replacement keep their own handle to it and step Frames between checks. Between release and
 * replacement _luaEnv is empty.
 */
#include <gtest/gtest.h>

#include "core/Log.h"
#include "app/test/AppFixture.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/lua/Function.h"

namespace Halvorn::AppTest {
namespace {

class LuaModuleTest : public AppFixture {};

TEST_F(LuaModuleTest, RequireLowerCasesTheNameAndNamesTheChunkAfterTheFileRead) {
  WriteLua("net/network.lua", "return { where = debug.getinfo(1, 'S').source }\n");
  auto& module = LuaModule::Instance();
  Lua::Table t = module.CallScript("Net/Network").As<Lua::Table>();
  std::string source = t.Get<std::string>("where");
  // The plain lookup read the document copy, so the chunk carries that file's full path.
  EXPECT_NE(source.find("LuaPlain/net/network.lua"), std::string::npos) << source;
  // rfind with start 1 accepts no match that begins after index 1, so a result of 1 means the path
  // follows the @ directly.
  EXPECT_EQ(source.rfind(DataDir(), 1), 1u) << source;  // "@" + the document path
}

TEST_F(LuaModuleTest, CustomLoaderRewritesTheName) {
  WriteLua("a/b.lua", "return 1\n");
  // The loader takes the name by reference and rewrites it. On a hit, A/B becomes the full path of
  // the file whose bytes are returned.
  std::string name = "A/B";
  auto bytes = LuaModule::CustomLoader(name);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "return 1\n");
  EXPECT_EQ(name, DataDir() + "/LuaPlain/a/b.lua");

  // On a miss the name is still lower-cased and given its extension, but no directory is put in
  // front.
  std::string missing = "Nope/Missing";
  EXPECT_FALSE(LuaModule::CustomLoader(missing));
  EXPECT_EQ(missing, "nope/missing.lua");
}

TEST_F(LuaModuleTest, EmptyFileIsReportedAndTreatedAsMissing) {
  WriteLua("empty.lua", "");
  // Caught by hand because the message matters: it must hold the module name exactly as the caller
  // spelled it, capital included.
  try {
    LuaModule::Instance().CallScript("Empty");
    FAIL() << "require of an empty file succeeded";
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("module 'Empty' not found"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("chunk"), std::string::npos) << e.what();
  }
  // The thrown error speaks of the module; this single log line gives the full path of the file
  // that was found but not used.
  EXPECT_EQ(log.Count("Load Lua file failed : " + DataDir() + "/LuaPlain/empty.lua", Engine::LogType::Error), 1);
}

TEST_F(LuaModuleTest, AModuleRunsOncePerEnvironment) {
  // COUNT is a global, so a second run in the same environment would give n = 2. Reading 1 after
  // two calls shows that the second was answered from the first.
  WriteLua("counter.lua", "COUNT = (COUNT or 0) + 1\nreturn { n = COUNT }\n");
  auto& module = LuaModule::Instance();
  Lua::Value a = module.CallScript("counter");
  Lua::Value b = module.CallScript("counter");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.As<Lua::Table>().Get<int>("n"), 1);
}

TEST_F(LuaModuleTest, APathCannotChangeWhatTheChunkDoes) {
  // Pasted into chunk text this would run code; passed as an argument it is only a module name.
  auto& module = LuaModule::Instance();
  EXPECT_THROW(module.CallScript("x') HACKED = true --"), Lua::Error);
  // The throw alone is not enough, since the assignment could have run before it. HACKED staying
  // nil shows that the quote and bracket never became code.
  EXPECT_TRUE(module._luaEnv->Global<Lua::Value>("HACKED").IsNil());
}

TEST_F(LuaModuleTest, ReplacedEnvironmentIsDisposedExactlyTwoFramesLater) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  auto& module = LuaModule::Instance();
  // This handle is taken before the replacement, because afterwards the module no longer leads to
  // the old environment.
  auto old = module._luaEnv;
  LuaModule::ReCreate();
  ASSERT_TRUE(module._luaEnv);
  EXPECT_NE(module._luaEnv, old);
  EXPECT_FALSE(old->IsDisposed());
  Frames(1);
  EXPECT_FALSE(old->IsDisposed());
  Frames(1);
  EXPECT_TRUE(old->IsDisposed());
  // Further frames must not dispose it again, so the trace count stays at one.
  Frames(3);
  EXPECT_EQ(log.Count("释放lua环境"), 1);
}

TEST_F(LuaModuleTest, LuaReadsAndWritesTheEnvironmentWithoutClosingItUnderItself) {
  auto& module = LuaModule::Instance();
  auto env = module._luaEnv;
  // The chunk runs inside the very environment it releases. Closing that at the assignment to nil
  // would pull the Lua state away under the running call, so the later statements and the return
  // values prove that the release is deferred.
  auto r = env->DoString(R"(
    local m = Halvorn.LuaModule.Instance
    SAVED = m._luaEnv
    local foreign = pcall(function() m._luaEnv = 5 end)
    m._luaEnv = SAVED  -- the current one: nothing changes
    m._luaEnv = nil
    return foreign, SAVED.IsDisposed, m._luaEnv == nil, 'still running')");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FALSE(r[0].As<bool>()) << "a foreign value is refused";
  EXPECT_FALSE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>());
  EXPECT_EQ(r[3].As<std::string>(), "still running");
  EXPECT_FALSE(module._luaEnv);
  EXPECT_FALSE(env->IsDisposed()) << "never inside the call that let go of it";
  // One of the two frames has passed, so the released environment can still run Lua and put itself
  // back through SAVED.
  Frames(1);
  env->DoString("Halvorn.LuaModule.Instance._luaEnv = SAVED");
  EXPECT_EQ(module._luaEnv, env) << "written back within the two frames";
  Frames(3);
  EXPECT_FALSE(env->IsDisposed()) << "current again: the pending disposal leaves it";
  EXPECT_EQ(log.Count("释放lua环境"), 0);

  // This release is not taken back, so two frames later the environment is closed, and
  // SetEnvironment must then refuse it and leave _luaEnv empty.
  env->DoString("Halvorn.LuaModule.Instance._luaEnv = nil");
  Frames(2);
  EXPECT_TRUE(env->IsDisposed());
  EXPECT_THROW(module.SetEnvironment(env), Lua::Error) << "a disposed environment cannot come back";
  EXPECT_FALSE(module._luaEnv);
}

TEST_F(LuaModuleTest, LuaLetsGoOfTheInstanceAndTheNextUseMakesANewOne) {
  LuaModule* first = &LuaModule::Instance();
  auto firstEnv = first->_luaEnv;
  // Assigning the instance to itself changes nothing and a number is refused. The local keeps the
  // instance reachable from Lua after the nil assignment, so its methods can still be called.
  auto r = firstEnv->DoString(R"(
    local foreign = pcall(function() Halvorn.LuaModule.Instance = 5 end)
    Halvorn.LuaModule.Instance = Halvorn.LuaModule.Instance
    local same = Halvorn.LuaModule.Instance
    Halvorn.LuaModule.Instance = nil
    return foreign, same:LuaFileExist('nothing/here'))");
  EXPECT_FALSE(r.at(0).As<bool>());
  EXPECT_FALSE(r.at(1).As<bool>()) << "the instance Lua let go of still answers";
  // With the old instance let go, this call builds another one with an environment of its own.
  LuaModule* second = &LuaModule::Instance();
  EXPECT_NE(second, first);
  ASSERT_TRUE(second->_luaEnv);
  EXPECT_NE(second->_luaEnv, firstEnv);
  EXPECT_FALSE(firstEnv->IsDisposed());
  // The old instance's environment follows the same two-frame delay, and its disposal must not
  // touch the new one.
  Frames(2);
  EXPECT_TRUE(firstEnv->IsDisposed());
  EXPECT_FALSE(second->_luaEnv->IsDisposed());
}

TEST_F(LuaModuleTest, ReCreateWithoutEnvironmentOnlyMakesOne) {
  auto& module = LuaModule::Instance();
  // Dispose leaves the instance in place without an environment, so ReCreate has no old one to
  // schedule for disposal.
  module.Dispose();
  EXPECT_FALSE(module._luaEnv);
  LuaModule::ReCreate();
  EXPECT_TRUE(module._luaEnv);
  Frames(3);
  EXPECT_EQ(log.Count("释放lua环境"), 0);
}

TEST_F(LuaModuleTest, BuiltInLibrariesAreRegistered) {
  auto& module = LuaModule::Instance();
  auto r = module._luaEnv->DoString(
      "local cjson = require 'CJson'; local pb = require 'pb'\n"
      "return cjson.encode({1, 2}), type(pb.encode)");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].As<std::string>(), "[1,2]");
  EXPECT_EQ(r[1].As<std::string>(), "function");
}

struct CreateCase {
  const char* source;
  // When true, CreateByNew must raise Lua::Error and the table flag is not looked at.
  bool throws;
  bool table;
};

TEST_F(LuaModuleTest, CreateByNewCases) {
  // A New that returns a table yields that table, and one that returns another value, here 42,
  // yields an empty optional. A New that returns nothing is an error, as is a module without a
  // callable New.
  const CreateCase cases[] = {
      {"return { New = function(target) return { target = target } end }", false, true},
      {"return { New = function() return 42 end }", false, false},
      {"return { New = function() end }", true, false},
      {"return { New = 5 }", true, false},
      {"return {}", true, false},
      {"return function() end", true, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Each case needs a fresh module name: a module runs once per environment, so a repeated name
    // would be answered with the first case's result.
    std::string name = "class" + std::to_string(i++);
    WriteLua(name + ".lua", c.source);
    auto& module = LuaModule::Instance();
    if (c.throws) {
      EXPECT_THROW(module.CreateByNew(name, Lua::Value("t")), Lua::Error);
      continue;
    }
    auto result = module.CreateByNew(name, Lua::Value("t"));
    EXPECT_EQ(result.has_value(), c.table);
    if (result) {
      EXPECT_EQ(result->Get<std::string>("target"), "t");
    }
  }
}

TEST_F(LuaModuleTest, LuaMgrTagsAndReplacement) {
  auto first = LuaMgr::Create("");
  EXPECT_EQ(first->tag, "chunk");
  EXPECT_EQ(LuaMgr::Instances().at("chunk"), first);
  // Held before the second Create, which closes the environment of the tag's former holder at
  // once, without the two-frame delay of LuaModule::ReCreate.
  auto oldEnv = first->_luaEnv;
  auto second = LuaMgr::Create("chunk");
  EXPECT_TRUE(oldEnv->IsDisposed());
  EXPECT_EQ(LuaMgr::Instances().at("chunk"), second);
  EXPECT_EQ(LuaMgr::GetInstance("chunk"), second);
}

TEST_F(LuaModuleTest, LuaMgrCallScriptGivesTheModuleValueOnEveryCall) {
  WriteLua("one.lua", "return 7\n");
  auto mgr = LuaMgr::Create("results");
  // First load (where require also returns the file name) and cached load alike.
  EXPECT_EQ(mgr->CallScript("one").As<int>(), 7);
  EXPECT_EQ(mgr->CallScript("one").As<int>(), 7);
  EXPECT_TRUE(LuaModule::Instance()._luaEnv->Global<Lua::Value>("package.loaded.one").IsNil())
      << "LuaMgr environments are apart from the app's";
}

}  // namespace
}  // namespace Halvorn::AppTest
