/*
 * Checks the C++ side of the log: level filter, formatting, caller places, null checks and
 * asserts, subscribers and the log file. Most tests log something and compare the exact text and
 * channel that a capture object took from the engine log. The fixture fixes the clock and gives
 * each test an empty folder, so lines and file paths are known in advance. Level, editor flag and
 * data path are process-wide, so they are saved first and put back afterwards. Console output is
 * captured separately, since some text bypasses the engine log.
 */
#include "core/Log.h"
#include "platform/lua/Error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/Logger.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;
using Engine::LogType;

// Its single digits show which parts are padded: the time prints as 09:05:03.1234, with the last
// two digits of the fraction cut off, while the file name keeps 3 and 7 as they are.
constexpr LocalTime kMorning{2024, 3, 7, 9, 5, 3, 123456};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The capture is a member, so it starts empty for each test and is already recording when the test
// body begins.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {Log::LogLevel.load(), Log::IsInEditor.load(), Engine::Application::persistentDataPath};
    Log::LogLevel = LogLevel::All;
    Log::IsInEditor = false;
    Log::SetClock([] { return kMorning; });
    const char* env = std::getenv("HALVORN_TEST_TMP");
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (fs::path(env ? env : ::testing::TempDir()) /
            (std::string("log_") + info->name() + "_" + std::to_string(getpid()))).string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Engine::Application::persistentDataPath = dir_;
  }
  void TearDown() override {
    // The file must be off before the path changes back and the folder is removed, or a later
    // message could write to it again.
    Log::IsLogFile(false);
    Log::SetClock(nullptr);
    Log::LogLevel = saved_.level;
    Log::IsInEditor = saved_.editor;
    Engine::Application::persistentDataPath = saved_.data;
    fs::remove_all(dir_);
  }
  // Fits only the kMorning clock outside the editor; a test that changes either has to spell out
  // its own path.
  std::string LogPath() const { return dir_ + "/logs/game_2024_3_7.log"; }

  struct Saved {
    LogLevel level;
    bool editor;
    std::string data;
  } saved_;
  std::string dir_;
  Engine::LogCapture capture_;
};

// The default branch logs an error, so All must not be passed as a level; it only makes sense as a
// threshold.
void EmitAt(LogLevel level, const char* text) {
  switch (level) {
    case LogLevel::Trace: Log::Trace(text); break;
    case LogLevel::Debug: Log::Debug(text); break;
    case LogLevel::Info: Log::Info(text); break;
    case LogLevel::Warning: Log::Warning(text); break;
    default: Log::Error(text); break;
  }
}

TEST_F(LogTest, LevelFiltering) {
  struct Row {
    LogLevel threshold;
    LogLevel level;
    bool emitted;
  };
  // A message passes when its level is at or above the threshold: Info lets Warning through and
  // drops Debug, and All lets even Trace through.
  for (const Row& r : std::vector<Row>{
           {LogLevel::All, LogLevel::Trace, true},      {LogLevel::Trace, LogLevel::Trace, true},
           {LogLevel::Debug, LogLevel::Trace, false},   {LogLevel::Debug, LogLevel::Debug, true},
           {LogLevel::Info, LogLevel::Debug, false},    {LogLevel::Info, LogLevel::Info, true},
           {LogLevel::Info, LogLevel::Warning, true},   {LogLevel::Warning, LogLevel::Info, false},
           {LogLevel::Error, LogLevel::Info, false},    {LogLevel::Error, LogLevel::Warning, false},
           {LogLevel::Error, LogLevel::Error, true},    {LogLevel::All, LogLevel::Error, true},
       }) {
    // Every row logs the same text, so what earlier rows captured has to go before counting.
    capture_.Clear();
    Log::LogLevel = r.threshold;
    EmitAt(r.level, "filtered?");
    EXPECT_EQ(capture_.Count("filtered?"), r.emitted ? 1 : 0)
        << "threshold " << int(r.threshold) << " level " << int(r.level);
  }
}

TEST_F(LogTest, ChannelsFollowTheLevel) {
  Log::Trace("t");
  Log::Debug("d");
  Log::Info("i");
  Log::Warning("w");
  Log::LogWarning("lw");
  Log::Error("e");
  Log::LogError("le");
  std::vector<LogType> types;
  for (auto& e : capture_.Entries()) types.push_back(e.type);
  // Trace, the lowest level, shares the warning channel, while Debug and Info use the plain one.
  EXPECT_EQ(types, (std::vector<LogType>{LogType::Warning, LogType::Log, LogType::Log, LogType::Warning,
                                         LogType::Warning, LogType::Error, LogType::Error}));
}

TEST_F(LogTest, LineHasTimeStampAndEndsWithEmptyLine) {
  Log::Info("a {0}", "x");
  Log::Info("a {0}");  // no arguments: braces untouched
  Log::Debug("{0:F2}|{1,3}", 1.5, 7);
  auto e = capture_.Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].message, "[09:05:03.1234]a x\n\n");
  EXPECT_EQ(e[1].message, "[09:05:03.1234]a {0}\n\n");
  // F2 gives two decimals, 1.50, and the width of 3 pads 7 with two spaces on the left.
  EXPECT_EQ(e[2].message, "[09:05:03.1234]1.50|  7\n\n");
}

TEST_F(LogTest, MismatchedFormatNeverThrows) {
  EXPECT_NO_THROW(Log::Info("hp { {0}", 5));
  EXPECT_NO_THROW(Log::Warning("{3}", "a", 2));
  EXPECT_NO_THROW(Log::Error("bad }", true));
  auto e = capture_.Entries();
  ASSERT_EQ(e.size(), 3u);
  // When the format can't be applied, its raw text is kept and the arguments follow after a bar,
  // joined by commas, so no value is lost.
  EXPECT_EQ(e[0].message, "[09:05:03.1234]hp { {0} | 5\n\n");
  // Index 3 is out of range with two arguments, which is handled like a malformed format.
  EXPECT_EQ(e[1].message, "[09:05:03.1234]{3} | a, 2\n\n");
  // Only part of the message is compared, because an error also carries the place it was logged
  // from.
  EXPECT_NE(e[2].message.find("[ERROR]bad } | True\n\n"), std::string::npos);
  // An empty argument formats as nothing; it is not a mismatch, so no bar is added.
  EXPECT_EQ(Log::Format("{0}{1}", std::vector<FormatArg>{"a", FormatArg()}), "a");
}

TEST_F(LogTest, LogsJoinsWithTrailingSeparator) {
  Log::Logs({"a", "b"});
  Log::Logs({1, FormatArg(), true});
  Log::Logs({});
  Log::Logs({"{0}"});  // not a format
  auto e = capture_.Entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].message, "[09:05:03.1234]a, b, \n\n");
  // The empty value leaves its separator behind, so positions can still be counted.
  EXPECT_EQ(e[1].message, "[09:05:03.1234]1, , True, \n\n");
  EXPECT_EQ(e[2].message, "[09:05:03.1234]\n\n");
  EXPECT_EQ(e[3].message, "[09:05:03.1234]{0}, \n\n");
  EXPECT_EQ(e[0].type, LogType::Log);
}

// The name a log line gives a function is the same whichever compiler spelled the signature.
TEST(StackFrameTest, QualifiedNameOfEitherCompilersSignature) {
  // The rows cover what makes cutting the name out hard: a return type with spaces inside its
  // template arguments, the brackets of an anonymous namespace that are no parameter list, the
  // brackets that belong to operator(), and a bare name with no signature around it.
  const std::pair<const char*, const char*> cases[] = {
      {"void Halvorn::{anonymous}::T::TestBody()", "Halvorn::{anonymous}::T::TestBody"},
      {"void Halvorn::(anonymous namespace)::T::TestBody()", "Halvorn::{anonymous}::T::TestBody"},
      {"void A::(anonymous namespace)::B::(anonymous namespace)::f(int) const", "A::{anonymous}::B::{anonymous}::f"},
      {"std::vector<int, std::allocator<int> > Ns::Make(int)", "Ns::Make"},
      {"auto Ns::F::operator()() const", "Ns::F::operator()"},
      {"main", "main"},
  };
  for (const auto& [signature, name] : cases) EXPECT_EQ(StackFrame::QualifiedName(signature), name) << signature;
}

TEST_F(LogTest, ErrorCarriesCallerPlaceStdoutCopyAndEvent) {
  std::vector<std::string> seen;
  int id = Log::LogErrorEvent.Add([&](const std::string& err) { seen.push_back(err); });
  Log::LogLevel = LogLevel::Error;
  ::testing::internal::CaptureStdout();
  // Both calls must stay on one line: the expected place is built from here.line(), and Error
  // records the line of its own call.
  auto here = std::source_location::current(); Log::Error("boom {0}", 3);
  std::string out = ::testing::internal::GetCapturedStdout();
  Log::LogErrorEvent.Remove(id);
  // Logged after the handler was removed, so the capture holds two errors while the handler has
  // seen one.
  Log::LogError("after removal");

  // The file relative to the checkout and the function's qualified name, not the build machine's
  // path and the whole signature.
  const std::string place = "core/test/log_test.cpp:" + std::to_string(here.line()) +
                            "\tHalvorn::{anonymous}::LogTest_ErrorCarriesCallerPlaceStdoutCopyAndEvent_Test::TestBody";
  // The raw name still has its return type, which shows that the shorter name in the place was
  // really cut from it.
  EXPECT_NE(std::string(here.function_name()).find("void"), std::string::npos);
  // The copy on standard output has no time and no closing empty line; the engine's version has
  // both.
  EXPECT_EQ(out, "[ERROR]boom 3\n\n" + place);
  auto e = capture_.Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].type, LogType::Error);
  EXPECT_EQ(e[0].message, "[09:05:03.1234][ERROR]boom 3\n\n" + place + "\n\n");
  EXPECT_EQ(seen, std::vector<std::string>{"boom 3"});
}

TEST_F(LogTest, LogErrorWithStackUsesTheGivenFrame) {
  Log::LogErrorWithStack("lua failed", StackFrame{"Main.lua", 12, "Update"});
  ASSERT_EQ(capture_.Entries().size(), 1u);
  EXPECT_EQ(capture_.Entries()[0].message, "[09:05:03.1234][ERROR]lua failed\n\nMain.lua:12\tUpdate\n\n");
}

TEST_F(LogTest, GetTopStackClampsToTheOutermostFrame) {
  // Frame 0 is the innermost one. Native frames carry no line number, so line is 0.
  StackFrame own = Log::GetTopStack(0);
  EXPECT_FALSE(own.file.empty());
  EXPECT_EQ(own.line, 0);
  // Far deeper than any real stack, so the request ends at the outermost frame.
  StackFrame outer = Log::GetTopStack(1000000);
  EXPECT_FALSE(outer.file.empty());
  EXPECT_FALSE(outer.method.empty());
  // A negative level is raised to 0.
  EXPECT_EQ(Log::GetTopStack(-3).file, own.file);
  Log::LogErrorWithStack("deep", 1000000);
  // The outermost frame is the same whoever asks, so the place found inside LogErrorWithStack can
  // be compared with the one fetched here.
  EXPECT_EQ(capture_.Count("[ERROR]deep\n\n" + outer.file + ":0\t"), 1);
}

TEST_F(LogTest, LogExceptionIncludesNestedMessage) {
  try {
    try {
      throw std::runtime_error("disk full");
    } catch (...) {
      // Throws the new error with the one being handled attached to it, so both texts are there to
      // be logged.
      std::throw_with_nested(std::runtime_error("save failed"));
    }
  } catch (const std::exception& e) {
    Log::LogException(e);
  }
  Log::LogException(std::logic_error("plain"));
  // The text of a Lua error already holds its traceback, starting on the second line.
  Log::LogException(Lua::Error("init.lua:3: no hero\nstack traceback:\n\tinit.lua:3: in main chunk"));
  EXPECT_EQ(capture_.Count("[ERROR]Exception: save failed InnerException: disk full , core/test/log_test.cpp:", LogType::Error), 1);
  EXPECT_EQ(capture_.Count("[ERROR]Exception: plain , core/test/log_test.cpp:"), 1);
  // The Lua text is split at the traceback: the first line becomes the message, and the rest
  // stands where a C++ exception has its place.
  EXPECT_EQ(capture_.Count("[ERROR]Exception: init.lua:3: no hero , stack traceback:\n\tinit.lua:3: in main chunk\n\n"), 1);
  // All three, the Lua error included, also end with the C++ place that called LogException.
  EXPECT_EQ(capture_.Count("\n\ncore/test/log_test.cpp:"), 3);
}

TEST_F(LogTest, CheckLogsOnlyAbsentValues) {
  int value = 1;
  std::shared_ptr<int> empty;
  EXPECT_TRUE(Log::Check(&value));
  // The value is present, so the message and its arguments go unused.
  EXPECT_TRUE(Log::Check(std::make_shared<int>(2), "never {0}", 1));
  EXPECT_TRUE(capture_.Entries().empty());
  EXPECT_FALSE(Log::Check(empty));
  EXPECT_FALSE(Log::Check(static_cast<int*>(nullptr), "missing {0}", "hero"));
  EXPECT_FALSE(Log::Check(std::optional<int>()));
  // The empty shared pointer and the empty optional were checked without a message, so they share
  // the default text; the third failure has its own.
  EXPECT_EQ(capture_.Count("[ERROR][!!!][Check Null] Failed!\n\n", LogType::Error), 2);
  EXPECT_EQ(capture_.Count("[ERROR][!!!]missing hero\n\ncore/test/log_test.cpp:"), 1);
}

TEST_F(LogTest, AssertThrowsAfterLogging) {
  int* none = nullptr;
  int some = 0;
  EXPECT_NO_THROW(Log::Assert(true));
  EXPECT_NO_THROW(Log::Assert(5));
  // The low 32 bits of this number are all zero, so narrowing it to int before the test would make
  // it look false.
  EXPECT_NO_THROW(Log::Assert(int64_t{1} << 40));
  // A pointer is judged by being null or not; that it points to a 0 doesn't matter.
  EXPECT_NO_THROW(Log::Assert(&some));
  int failures = 0;
  // Assert throws, so each failing call is wrapped on its own and caught before the next one runs.
  for (auto fail : std::vector<std::function<void()>>{[] { Log::Assert(false); }, [] { Log::Assert(0); },
                                                      [] { Log::Assert(int64_t{0}); }, [&] { Log::Assert(none); }}) {
    try {
      fail();
    } catch (const std::runtime_error& e) {
      // The exception says no more than this; the place of the failure is found only in the log.
      EXPECT_STREQ(e.what(), "Assert");
      failures++;
    }
  }
  EXPECT_EQ(failures, 4);
  EXPECT_EQ(capture_.Count("[ERROR]Assertion Failed!\n\ncore/test/log_test.cpp:", LogType::Error), 4);
}

TEST_F(LogTest, ConsoleOutsideEditorBypassesEngineLog) {
  ::testing::internal::CaptureStdout();
  Log::LogConsole_MultiThread("worker {0} done", 3);
  Log::LogConsole_MultiThread("raw {0}");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "worker 3 done\nraw {0}\n");
  EXPECT_TRUE(capture_.Entries().empty());

  // In the editor the same call goes through the engine log instead, so the line gains its time
  // stamp.
  Log::IsInEditor = true;
  Log::LogConsole_MultiThread("worker {0} done", 4);
  ASSERT_EQ(capture_.Entries().size(), 1u);
  EXPECT_EQ(capture_.Entries()[0].message, "[09:05:03.1234]worker 4 done\n\n");
}

TEST_F(LogTest, EngineMessagesReachSubscribersWithMappedLevel) {
  struct Got {
    std::string condition, stack;
    LogLevel level;
  };
  std::vector<Got> got;
  std::vector<int> order;
  int first = Log::AddLogCallback([&](const std::string& c, const std::string& s, LogLevel l) {
    got.push_back({c, s, l});
    order.push_back(1);
  });
  int second = Log::AddLogCallback([&](const std::string&, const std::string&, LogLevel) { order.push_back(2); });
  struct Row {
    LogType type;
    LogLevel level;
  };
  // Only Error and Warning keep their level; Assert, Log and Exception all arrive as Info.
  const std::vector<Row> rows{{LogType::Error, LogLevel::Error},   {LogType::Assert, LogLevel::Info},
                              {LogType::Warning, LogLevel::Warning}, {LogType::Log, LogLevel::Info},
                              {LogType::Exception, LogLevel::Info}};
  for (const Row& r : rows) Engine::EngineLog::Write(r.type, "msg", "at Game.Update()\n");
  // Removed between the five engine messages and the last one, so that the final message reaches
  // only the first subscriber.
  Log::RemoveLogCallback(second);
  Log::Warning("own");
  Log::RemoveLogCallback(first);
  Engine::EngineLog::Log("unheard");

  ASSERT_EQ(got.size(), rows.size() + 1);
  for (size_t i = 0; i < rows.size(); i++) {
    EXPECT_EQ(got[i].level, rows[i].level) << i;
    EXPECT_EQ(got[i].condition, "msg");
    EXPECT_EQ(got[i].stack, "at Game.Update()\n");
  }
  // The log's own messages come back to subscribers through the engine, already carrying time and
  // line ends.
  EXPECT_EQ(got.back().condition, "[09:05:03.1234]own\n\n");
  EXPECT_EQ(got.back().level, LogLevel::Warning);
  // Subscribers run in the order they were added: five pairs of 1 and 2, then a lone 1 after the
  // removal.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}));
}

TEST_F(LogTest, ThrowingSubscriberDoesNotStopOthersOrTheCaller) {
  int later = 0;
  // Added first, so it throws before the good subscriber has had its turn.
  int bad = Log::AddLogCallback([](const std::string&, const std::string&, LogLevel) { throw std::runtime_error("x"); });
  int good = Log::AddLogCallback([&](const std::string&, const std::string&, LogLevel) { later++; });
  EXPECT_NO_THROW(Log::Info("hello"));
  Log::RemoveLogCallback(bad);
  Log::RemoveLogCallback(good);
  EXPECT_EQ(later, 1);
}

TEST_F(LogTest, LogPathNamesTheDay) {
  EXPECT_EQ(Log::GetLogPath(), LogPath());
  Log::SetClock([] { return LocalTime{2024, 12, 25, 23, 59, 59, 999999}; });
  EXPECT_EQ(Log::GetLogPath(), dir_ + "/logs/game_2024_12_25.log");
  Log::IsInEditor = true;
  // In the editor the path is relative to the working directory and ignores the data path.
  EXPECT_EQ(Log::GetLogPath(), "logs/game_2024_12_25.log");
}

TEST_F(LogTest, LogFileRecordsTheStream) {
  EXPECT_FALSE(Log::IsLogFile());
  EXPECT_FALSE(Log::HasLogFile());
  Log::Info("before");  // the file is off
  Log::IsLogFile(true);
  Log::IsLogFile(true);  // switching on twice subscribes once
  EXPECT_TRUE(Log::IsLogFile());
  Log::Info("one {0}", 1);
  Engine::EngineLog::Write(LogType::Exception, "NullReference", "at Hero.Move()\n");
  Log::Error("two");
  Log::IsLogFile(false);
  Log::Info("after");
  // Asks whether the file exists, not whether logging to it is on.
  EXPECT_TRUE(Log::HasLogFile());

  std::string content = ReadFile(LogPath());
  auto entries = capture_.Entries();
  ASSERT_GE(entries.size(), 2u);
  // Five messages were captured, before, one, the exception, two and after, so the error is the
  // second from the end.
  std::string errorLine = entries[entries.size() - 2].message;  // the error's decorated text
  ASSERT_NE(errorLine.find("[ERROR]two\n\n"), std::string::npos);
  // Condition and stack are joined with nothing between them, then two newlines are added; the
  // stack's own newline makes three.
  EXPECT_EQ(content, "[09:05:03.1234]one 1\n\n\n\n"
                     "NullReferenceat Hero.Move()\n\n\n" +
                         errorLine + "\n\n");
}

TEST_F(LogTest, LogToFileAppendsOrCreates) {
  // The fixture creates its folder but not the logs folder inside, so the first write has to make
  // that as well.
  Log::LogToFile("a");
  Log::LogToFile("b\n", true);
  EXPECT_EQ(ReadFile(LogPath()), "ab\n");
  // With false the file has to be new: an existing one makes the call throw and keeps its content,
  // and once it is removed the same call succeeds.
  EXPECT_THROW(Log::LogToFile("c", false), std::system_error);
  EXPECT_EQ(ReadFile(LogPath()), "ab\n");
  fs::remove(LogPath());
  Log::LogToFile("fresh", false);
  EXPECT_EQ(ReadFile(LogPath()), "fresh");
}

TEST_F(LogTest, FailedFileWriteIsReplacedByErrorLine) {
  // The first path asked for is a folder (unwritable); the replacement goes to the next day's file.
  fs::create_directories(dir_ + "/logs/game_2024_3_7.log");
  int calls = 0;
  // The first write asks the clock once and gets the 7th, and the replacement then gets the 8th.
  // The lambda refers to the local counter, so the clock must be replaced before the test returns.
  Log::SetClock([&] { return calls++ == 0 ? kMorning : LocalTime{2024, 3, 8}; });
  EXPECT_NO_THROW(Log::LogFileCallbackHandler("lost line", "stack", LogLevel::Info));
  std::string content = ReadFile(dir_ + "/logs/game_2024_3_8.log");
  // The replacement keeps the lost text and adds the reason, which names the path that failed.
  EXPECT_EQ(content.rfind("LogFileError: lost line, ", 0), 0u) << content;
  EXPECT_NE(content.find("game_2024_3_7.log"), std::string::npos);

  // When the replacement fails too, the caller still sees nothing.
  Log::SetClock([] { return kMorning; });
  EXPECT_NO_THROW(Log::LogFileCallbackHandler("lost again", "", LogLevel::Error));
}

TEST_F(LogTest, LoggerIsLog) {
  // Logger gives access to the same functions, so what is logged through it lands in the same
  // engine log.
  Logger::Info("via {0}", "Logger");
  EXPECT_EQ(capture_.Count("via Logger"), 1);
}

}  // namespace
}  // namespace Halvorn
