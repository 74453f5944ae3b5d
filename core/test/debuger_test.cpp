/*
 * Checks the timing records, assertions, null checks and performance reports of Debuger by the
 * texts they return, throw and log. The fixture fixes both clocks: the log's wall clock, which
 * gives every message the same stamp, and the engine's running time, which the tests set by hand
 * to make elapsed seconds exact. A log capture collects the messages for comparison. Open records
 * outlive a single call and even a test, so a test has to close what it opened.
 */
#include "core/Debuger.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/Time.h"

namespace Halvorn {
namespace {

using Engine::LogType;

// The log level, clock and engine time are process-wide, so they are set before each test and put
// back after it. `capture_` is a member and therefore exists before SetUp and until after
// TearDown.
class DebugerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLevel_ = Log::LogLevel;
    Log::LogLevel = LogLevel::All;
    // The microseconds 123456 appear in the stamp cut to four digits: [09:05:03.1234].
    Log::SetClock([] { return LocalTime{2024, 3, 7, 9, 5, 3, 123456}; });
    Engine::Time::Reset();
  }
  void TearDown() override {
    // A test that failed midway may leave records open; close them for the next test.
    if (HasFailure()) {
      // An empty result means that no record is open, which ends the loop. This runs only after a
      // failure, because closing with nothing open logs an error.
      while (!Debuger::EndRecordTime(false).empty()) {
      }
    }
    Log::LogLevel = savedLevel_;
    Log::SetClock(nullptr);
    Engine::Time::Reset();
  }
  LogLevel savedLevel_{};
  Engine::LogCapture capture_;
};

TEST_F(DebugerTest, EndRecordTimeLogsAndReturnsTheElapsedSeconds) {
  // 10.5 and 10.75 are exact in single precision, so the difference prints as a plain 0.25.
  Engine::Time::realtimeSinceStartup = 10.5;
  Debuger::BeginRecordTime("load");
  Engine::Time::realtimeSinceStartup = 10.75;
  EXPECT_EQ(Debuger::EndRecordTime(true), "[RecordTime] load use 0.25s.");
  ASSERT_EQ(capture_.Entries().size(), 1u);
  // The logged text lacks the final period of the returned one; the line breaks come from the log.
  EXPECT_EQ(capture_.Entries()[0].message, "[09:05:03.1234][RecordTime] load use 0.25s\n\n");
  EXPECT_EQ(capture_.Entries()[0].type, LogType::Log);
}

TEST_F(DebugerTest, ElapsedIsTheSinglePrecisionDifferenceWidened) {
  Engine::Time::realtimeSinceStartup = 0.1;
  Debuger::BeginRecordTime("k");
  Engine::Time::realtimeSinceStartup = 0.3;
  // Subtracting as doubles would give 0.19999999999999998, and printing the float itself would
  // give 0.20000002. The expected digits appear only when floats are subtracted and the result is
  // printed as a double.
  EXPECT_EQ(Debuger::EndRecordTime(false), "[RecordTime] k use 0.20000001788139343s.");
  EXPECT_TRUE(capture_.Entries().empty());  // printLog false
}

TEST_F(DebugerTest, RecordsNestLastOpenedFirstClosed) {
  Engine::Time::realtimeSinceStartup = 1;
  Debuger::BeginRecordTime("outer");
  Engine::Time::realtimeSinceStartup = 2;
  Debuger::BeginRecordTime("inner");
  Engine::Time::realtimeSinceStartup = 4;
  EXPECT_EQ(Debuger::EndRecordTime(false), "[RecordTime] inner use 2s.");
  EXPECT_EQ(Debuger::EndRecordTime(false), "[RecordTime] outer use 3s.");
}

TEST_F(DebugerTest, StackHoldsTenAndRefusesBeyond) {
  for (int i = 0; i < Debuger::MaxRecords; i++) Debuger::BeginRecordTime("r" + std::to_string(i));
  EXPECT_TRUE(capture_.Entries().empty());
  // The refused record must not displace an open one; the loop below closes r9 down to r0 to show
  // that.
  Debuger::BeginRecordTime("eleventh");
  EXPECT_EQ(capture_.Count("[ERROR][RecordTime] eleventh not recorded", LogType::Error), 1);
  for (int i = Debuger::MaxRecords - 1; i >= 0; i--)
    EXPECT_EQ(Debuger::EndRecordTime(false), "[RecordTime] r" + std::to_string(i) + " use 0s.");
  capture_.Clear();
  // With nothing open the call returns an empty text and logs an error instead of a usage line,
  // even though logging was asked for.
  EXPECT_EQ(Debuger::EndRecordTime(true), "");
  EXPECT_EQ(capture_.Count("[ERROR][RecordTime] EndRecordTime without an open record", LogType::Error), 1);
  EXPECT_EQ(capture_.Count("use"), 0);
}

TEST_F(DebugerTest, AssertFailuresCarryTheirMessage) {
  struct Row {
    std::function<void()> call;
    const char* message;
  };
  int* none = nullptr;
  // A message without arguments is not formatted, so "raw {0}" keeps its braces. Zero integers and
  // null pointers count as false conditions.
  for (const Row& r : std::vector<Row>{
           {[] { Debuger::Assert(false); }, "Assert Failed! "},
           {[] { Debuger::Assert(false, "hp {0} < {1}", 3, 5); }, "Assert Failed! hp 3 < 5"},
           {[] { Debuger::Assert(false, "raw {0}"); }, "Assert Failed! raw {0}"},
           {[] { Debuger::Assert(0); }, "Assert Failed! "},
           {[] { Debuger::Assert(int64_t{0}); }, "Assert Failed! "},
           {[&] { Debuger::Assert(none); }, "Assert Failed! "},
       }) {
    capture_.Clear();
    try {
      r.call();
      ADD_FAILURE() << "no throw for " << r.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
    // The logged error also names the source file of the call. It must be this test's file, which
    // shows that the caller's location is taken; the line number is left open.
    EXPECT_EQ(capture_.Count(std::string("[ERROR]") + r.message + "\n\ncore/test/debuger_test.cpp:", LogType::Error), 1) << r.message;
  }
}

TEST_F(DebugerTest, PassingAssertsAndChecksAreSilent) {
  int value = 0;
  EXPECT_NO_THROW(Debuger::Assert(true));
  EXPECT_NO_THROW(Debuger::Assert(true, "x {0}", 1));
  EXPECT_NO_THROW(Debuger::Assert(7));
  // The pointer is tested, not what it points to: `value` is 0 and the assertion still passes.
  EXPECT_NO_THROW(Debuger::Assert(&value));
  EXPECT_TRUE(Debuger::Check(std::make_shared<int>(1)));
  EXPECT_TRUE(capture_.Entries().empty());
}

TEST_F(DebugerTest, CheckOfAbsentObject) {
  // Unlike Assert, a failed Check returns false and does not throw. A message given by the caller
  // replaces the default text.
  EXPECT_FALSE(Debuger::Check(std::shared_ptr<int>()));
  EXPECT_FALSE(Debuger::Check(std::shared_ptr<int>(), "no {0}", "bundle"));
  EXPECT_EQ(capture_.Count("[ERROR][!!!][Check Null] Failed!\n\n", LogType::Error), 1);
  EXPECT_EQ(capture_.Count("[ERROR][!!!]no bundle\n\n", LogType::Error), 1);
}

// Whether `text` is "<prefix><digits>.<3 digits>0000<suffix>".
bool SevenDecimals(const std::string& text, const std::string& prefix, const std::string& suffix) {
  // The length is tested first, so that the subtraction below cannot wrap and the prefix and
  // suffix cannot overlap.
  if (text.size() < prefix.size() + suffix.size() || text.rfind(prefix, 0) != 0 ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  std::string n = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  size_t point = n.find('.');
  // A size of 8 from the point on means the point and seven digits, and the last four must be
  // zeros: "0.1230000" passes.
  if (point == std::string::npos || point == 0 || n.size() - point != 8 || n.compare(point + 4, 4, "0000") != 0)
    return false;
  // With the one point removed, a sign, an exponent or a second point is left as a non-digit and
  // fails the search.
  n.erase(point, 1);
  return n.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(DebugerTest, WatchPerformanceRunsAndReportsSevenDecimals) {
  int runs = 0;
  Debuger::WatchPerformance("took {0}s", [&] { runs++; });
  Debuger::WatchPerformance([&] { runs++; });
  // A null function is not run, so `runs` stays at 2, but a report is logged all the same.
  Debuger::WatchPerformance("nothing {0}s", nullptr);
  EXPECT_EQ(runs, 2);
  auto e = capture_.Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(SevenDecimals(e[0].message, "[09:05:03.1234]took ", "s\n\n")) << e[0].message;
  EXPECT_EQ(e[0].type, LogType::Warning);
  EXPECT_TRUE(SevenDecimals(e[1].message, "[09:05:03.1234]执行耗费时间: ", "s\n\n")) << e[1].message;
  EXPECT_TRUE(SevenDecimals(e[2].message, "[09:05:03.1234]nothing ", "s\n\n")) << e[2].message;
  // Shows that the helper can fail: two decimals are refused.
  EXPECT_FALSE(SevenDecimals("[09:05:03.1234]took 0.12s\n\n", "[09:05:03.1234]took ", "s\n\n"));
}

}  // namespace
}  // namespace Halvorn
