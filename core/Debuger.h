#pragma once
// Assertions and timing helpers on top of Log (not reachable from Lua).
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "core/Log.h"

namespace Halvorn {

class Debuger {
 public:
  // As Log::Check.
  template <Presence T, class... A>
  static bool Check(const T& obj, LogText formatStr, const A&... args) {
    return Log::Check(obj, formatStr, args...);
  }
  template <Presence T>
  static bool Check(const T& obj, std::source_location where = std::source_location::current()) {
    return Log::Check(obj, where);
  }

  // On failure: text = "Assert Failed! " + msg formatted with args; logged with the caller's
  // place, then thrown as std::runtime_error(text).
  static void Assert(bool result, std::source_location where = std::source_location::current()) {
    if (!result) Fail(LogText("", where), {});
  }
  template <class... A>
  static void Assert(bool result, LogText msg, const A&... args) {
    if (!result) Fail(msg, std::array<FormatArg, sizeof...(A)>{FormatArg(args)...});
  }
  static void Assert(int32_t result, std::source_location where = std::source_location::current()) {
    Assert(result != 0, where);
  }
  static void Assert(int64_t result, std::source_location where = std::source_location::current()) {
    Assert(result != 0, where);
  }
  template <Presence T>
  static void Assert(const T& obj, std::source_location where = std::source_location::current()) {
    Assert(static_cast<bool>(obj), where);
  }

  // A stack of at most 10 open timing records, read from Engine::Time::realtimeSinceStartup in
  // single precision. A push onto a full stack, or a pop of an empty one, logs an error and
  // records / returns nothing.
  static constexpr int MaxRecords = 10;
  static void BeginRecordTime(std::string_view key);
  // Closes the newest record: "[RecordTime] {key} use {seconds}s." (also logged at Info, without
  // the full stop, when printLog).
  static std::string EndRecordTime(bool printLog = true);

  // Runs `del` under a stopwatch and logs outputStr as a warning, filled with the elapsed
  // seconds at 7 decimals.
  static void WatchPerformance(const std::function<void()>& del);
  static void WatchPerformance(std::string_view outputStr, const std::function<void()>& del);

 private:
  [[noreturn]] static void Fail(const LogText& msg, std::span<const FormatArg> args);

  static inline std::mutex recordMutex;
  static inline std::array<float, MaxRecords> RecordTime{};
  static inline std::array<std::string, MaxRecords> RecordKey{};
  static inline int RecordPos = 0;
};

}  // namespace Halvorn
