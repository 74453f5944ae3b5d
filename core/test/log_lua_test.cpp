/*
 * Runs Lua scripts against the Lua side of the log, then checks from C++ what the engine log
 * captured and what the scripts returned. The fixture gives each test a fresh Lua state, a fixed
 * clock and a log folder of its own. Scripts within one test share that state, so globals set by
 * one run can be read by the next. Level, clock, data path and main-thread queue belong to the
 * whole process, so teardown resets or empties them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "core/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;
using Engine::LogType;

class LogLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLogLua();
    savedData_ = Engine::Application::persistentDataPath;
    const char* env = std::getenv("HALVORN_TEST_TMP");
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (fs::path(env ? env : ::testing::TempDir()) /
            (std::string("loglua_") + info->name() + "_" + std::to_string(getpid()))).string();
    fs::remove_all(dir_);
    Engine::Application::persistentDataPath = dir_;
    Log::LogLevel = LogLevel::All;
    // The expected prefix is [09:05:03.1234]: hour, minute and second are padded to two digits,
    // and the fraction 123456 is cut to four digits, as rounding would give 1235.
    Log::SetClock([] { return LocalTime{2024, 3, 7, 9, 5, 3, 123456}; });
    lua_ = std::make_unique<Lua::State>();
    Run("Log = Halvorn.Log");
  }
  void TearDown() override {
    // The Lua state goes first; work still waiting in the queue is then dropped so it can't run
    // during the next test.
    lua_.reset();
    Engine::MainThreadQueue::Clear();
    Log::IsLogFile(false);
    Log::SetClock(nullptr);
    Log::LogLevel = LogLevel::Info;
    Engine::Application::persistentDataPath = savedData_;
    fs::remove_all(dir_);
  }
  std::vector<Lua::Value> Run(const std::string& code) { return lua_->DoString(code, "@game.lua"); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (auto& e : capture_.Entries()) out.push_back(e.message);
    return out;
  }

  std::string savedData_, dir_;
  std::unique_ptr<Lua::State> lua_;
  Engine::LogCapture capture_;
};

TEST_F(LogLuaTest, LevelEntriesTakeLuaValuesAsArguments) {
  Run(R"(
    Log.Info("a {0}", "x")
    Log.Info("a {0}")
    Log.Debug("{0}|{1}|{2}|{3}|{4}", 1, 1.5, true, nil, "s")
    Log.Trace("t")
    Log.Warning("w {0:D3}", 2)
    Log.LogWarning("lw")
    Log.Info("bad { {0}", 1)
    Log.Info(42)
  )");
  // Without arguments {0} stays as written; nil prints as nothing, true as True, and D3 pads 2 to
  // 002. The malformed format isn't an error: its text is kept and the arguments follow after a
  // bar.
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "[09:05:03.1234]a x\n\n", "[09:05:03.1234]a {0}\n\n", "[09:05:03.1234]1|1.5|True||s\n\n",
                            "[09:05:03.1234]t\n\n", "[09:05:03.1234]w 002\n\n", "[09:05:03.1234]lw\n\n",
                            "[09:05:03.1234]bad { {0} | 1\n\n", "[09:05:03.1234]42\n\n"}));
  std::vector<LogType> types;
  for (auto& e : capture_.Entries()) types.push_back(e.type);
  // Trace goes out on the engine's warning channel, so the fourth entry is a Warning although its
  // level is the lowest.
  EXPECT_EQ(types, (std::vector<LogType>{LogType::Log, LogType::Log, LogType::Log, LogType::Warning, LogType::Warning,
                                         LogType::Warning, LogType::Log, LogType::Log}));
  capture_.Clear();
  // A table is turned into text through its __tostring metamethod.
  Run(R"(Log.Info("{0}", setmetatable({}, {__tostring = function() return "hero" end})))");
  EXPECT_EQ(Messages(), std::vector<std::string>{"[09:05:03.1234]hero\n\n"});
}

TEST_F(LogLuaTest, LogLevelIsAStaticPropertyAndAnEnum) {
  auto r = Run(R"(
    Log.LogLevel = Halvorn.LogLevel.Error
    Log.Info("dropped")
    Log.Warning("dropped")
    return Log.LogLevel, Halvorn.LogLevel.All, Halvorn.LogLevel.Debug, Halvorn.LogLevel.Warning
  )");
  EXPECT_EQ(Log::LogLevel.load(), LogLevel::Error);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].As<int>(), 5);
  EXPECT_EQ(r[1].As<int>(), 0);
  EXPECT_EQ(r[2].As<int>(), 2);
  EXPECT_EQ(r[3].As<int>(), 4);
  EXPECT_EQ(capture_.Count("dropped"), 0);
  r = Run(R"(
    local ok, err = pcall(function() Log.LogLevel = 9 end)
    return ok, tostring(err), Log.LogLevel
  )");
  // 9 lies outside 0 to 5, so the assignment raises a Lua error and the level stays at the 5 set
  // earlier.
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("LogLevel must be 0 (All) to 5 (Error)"), std::string::npos) << r[1].As<std::string>();
  EXPECT_EQ(r[2].As<int>(), 5);
}

TEST_F(LogLuaTest, ErrorsNameTheLuaCallerAndReachTheErrorEvent) {
  Run(R"(
    seen = {}
    local function onError(text) seen[#seen + 1] = text end
    Log.LogErrorEvent("+", onError)
    local function Attack()
      Log.Error("hit {0}", 3)
    end
    Attack()
    Log.LogError("top")
    Log.LogErrorEvent("-", onError)
    Log.Error("unheard")
  )");
  EXPECT_EQ(capture_.Count("[ERROR]hit 3\n\ngame.lua:6\tAttack\n\n", LogType::Error), 1) << Messages()[0];
  EXPECT_EQ(capture_.Count("[ERROR]top\n\ngame.lua:9\tmain chunk\n\n", LogType::Error), 1);
  auto seen = Run("return #seen, seen[1], seen[2]");
  // The handler was removed before the third error, so it heard two. It gets the formatted text
  // alone, without time, [ERROR] or place.
  EXPECT_EQ(seen[0].As<int>(), 2);
  EXPECT_EQ(seen[1].As<std::string>(), "hit 3");
  EXPECT_EQ(seen[2].As<std::string>(), "top");
  // The operation "add" is refused with a Lua error, which pcall turns into false.
  auto bad = Run(R"(return pcall(Log.LogErrorEvent, "add", print))");
  EXPECT_FALSE(bad[0].As<bool>());
}

TEST_F(LogLuaTest, StackFramesExceptionsAndExplicitLevels) {
  auto r = Run(R"(
    local function Where()
      local f = Log.GetTopStack(1)
      return f.file, f.line, f.method
    end
    local file, line, method = Where()
    local outer = Log.GetTopStack(100)
    local own = Log.GetTopStack(0)
    return file, line, method, outer.file, own.file
  )");
  EXPECT_EQ(r[0].As<std::string>(), "game.lua");
  // Level 1 is the function that called GetTopStack, so the line is that of the call inside Where.
  EXPECT_EQ(r[1].As<int>(), 3);
  EXPECT_EQ(r[2].As<std::string>(), "Where");
  EXPECT_EQ(r[3].As<std::string>(), "game.lua");  // the chunk is the outermost Lua frame
  // Level 0 is GetTopStack itself, a C function, and Lua names the source of those [C].
  EXPECT_EQ(r[4].As<std::string>(), "[C]");
  Run(R"(
    local ok, err = pcall(error, "boom", 0)
    Log.LogException(err)
    local function Inner() Log.LogErrorWithStack("lower", 2) end
    local function Outer()
      Inner()
    end
    Outer()
  )");
  EXPECT_EQ(capture_.Count("[ERROR]Exception: boom , stack traceback:\n\tgame.lua:3: in main chunk\n\n"), 1);
  EXPECT_EQ(capture_.Count("\n\ngame.lua:3\tmain chunk"), 1);
  EXPECT_EQ(capture_.Count("[ERROR]lower\n\ngame.lua:6\tOuter"), 1);
}

TEST_F(LogLuaTest, LogsTakesAnArrayOrValues) {
  Run(R"(
    Log.Logs({"a", "b"})
    Log.Logs("c", 1, true)
    Log.Logs({})
  )");
  // A separator follows every value, the last one too, and an empty array still logs a line with
  // just the time.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"[09:05:03.1234]a, b, \n\n", "[09:05:03.1234]c, 1, True, \n\n",
                                                  "[09:05:03.1234]\n\n"}));
}

TEST_F(LogLuaTest, LogFileMembers) {
  auto r = Run(R"(
    local before = Log.HasLogFile()
    Log.IsLogFile = true
    Log.Info("one")
    Log.LogToFile("direct\n")
    local ok, err = pcall(Log.LogToFile, "again", false)
    Log.LogFileCallbackHandler("handled", "stack", Halvorn.LogLevel.Error)
    local on = Log.IsLogFile
    Log.IsLogFile = false
    return before, Log.HasLogFile(), Log.GetLogPath(), ok, tostring(err), on, Log.IsLogFile
  )");
  EXPECT_FALSE(r[0].As<bool>());
  // HasLogFile still holds after the switch is turned off, because the file stays on disk.
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<std::string>(), dir_ + "/logs/game_2024_3_7.log");
  EXPECT_FALSE(r[3].As<bool>());
  // Passing false means the file must be new; it already exists, so the call raises an error and
  // writes nothing.
  EXPECT_NE(r[4].As<std::string>().find("File exists"), std::string::npos) << r[4].As<std::string>();
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_FALSE(r[6].As<bool>());
  std::ifstream in(dir_ + "/logs/game_2024_3_7.log");
  std::stringstream ss;
  ss << in.rdbuf();
  // LogToFile adds no line ends. The handler call adds two, and at level Error it leaves the stack
  // text out.
  EXPECT_EQ(ss.str(), "[09:05:03.1234]one\n\n\n\ndirect\nhandled\n\n");
}

TEST_F(LogLuaTest, LuaSubscribersRunOnTheMainThreadOnly) {
  Run(R"(
    got = {}
    function onLog(condition, stack, level) got[#got + 1] = condition .. "|" .. stack .. "|" .. level end
    Log.AddLogCallback(onLog)
  )");
  // Written from the main thread, so the Lua function has already run when Write returns, with no
  // drain needed.
  Engine::EngineLog::Write(LogType::Exception, "NullReference", "at Hero.Move()");
  EXPECT_EQ(Run("return #got")[0].As<int>(), 1);

  // A Lua state can't be entered from two threads at once, so a message from a worker is queued
  // for the main thread.
  std::thread worker([] { Engine::EngineLog::LogError("from worker"); });
  worker.join();
  EXPECT_EQ(Run("return #got")[0].As<int>(), 1);  // not yet: waits for the main thread
  Engine::MainThreadQueue::Drain();
  auto r = Run("return #got, got[1], got[2]");
  EXPECT_EQ(r[0].As<int>(), 2);
  // The last field is the level as a number: an engine Exception arrives as Info, 3, and an error
  // as 5.
  EXPECT_EQ(r[1].As<std::string>(), "NullReference|at Hero.Move()|3");
  EXPECT_EQ(r[2].As<std::string>(), "from worker||5");

  // Removal needs the same function value that was added, which is why onLog is a named global.
  Run("Log.RemoveLogCallback(onLog)");
  Log::Info("unheard");
  EXPECT_EQ(Run("return #got")[0].As<int>(), 2);
  EXPECT_FALSE(Run("return pcall(Log.AddLogCallback, nil)")[0].As<bool>());
}

TEST_F(LogLuaTest, FailingOrDisposedSubscribersDoNotBreakLogging) {
  // This subscriber stays registered to the end of the test, so it also fails on each message
  // logged further down.
  Run(R"(Log.AddLogCallback(function() error("subscriber bug") end))");
  EXPECT_NO_THROW(Log::Info("still fine"));
  {
    Lua::State other;
    other.DoString(R"(Halvorn.Log.AddLogCallback(function() end))");
    // The state is disposed with its subscription still in place; the next message must not call
    // into it.
    other.Dispose();
    EXPECT_NO_THROW(Log::Info("after dispose"));
  }
  Run("n = 0; Log.AddLogCallback(function() n = n + 1 end)");
  Log::Info("counted");
  // The count is 1 although the failing subscriber was registered earlier and raised its error for
  // the same message.
  EXPECT_EQ(Run("return n")[0].As<int>(), 1);
  EXPECT_EQ(capture_.Count("counted"), 1);
}

TEST_F(LogLuaTest, ConsoleLineGoesToStandardOutput) {
  ::testing::internal::CaptureStdout();
  // The line is printed without time or level, and braces stay untouched when there are no
  // arguments.
  Run(R"(Log.LogConsole_MultiThread("worker {0}", 7); Log.LogConsole_MultiThread("{raw}"))");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "worker 7\n{raw}\n");
  EXPECT_TRUE(capture_.Entries().empty());
}

}  // namespace
}  // namespace Halvorn
