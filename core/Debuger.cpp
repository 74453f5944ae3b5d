/*
 * Turns a failed assertion into a logged error plus an exception, and measures elapsed time in two
 * ways: a shared stack of keyed records and a stopwatch around a callback. BeginRecordTime pushes
 * and EndRecordTime pops under one mutex, so records close in reverse order of opening, whichever
 * thread opened them. Both log only after releasing that mutex.
 */
#include "core/Debuger.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "platform/engine/Time.h"

namespace Halvorn {

void Debuger::Fail(const LogText& msg, std::span<const FormatArg> args) {
  std::string text = "Assert Failed! ";
  // Without arguments the message is copied as it stands, so braces in it need no escaping.
  if (!msg.text.empty()) text += args.empty() ? std::string(msg.text) : Log::Format(msg.text, args);
  Log::LogErrorWithStack(text, StackFrame::From(msg.where));
  throw std::runtime_error(text);
}

void Debuger::BeginRecordTime(std::string_view key) {
  {
    std::lock_guard<std::mutex> lock(recordMutex);
    if (RecordPos < MaxRecords) {
      RecordTime[size_t(RecordPos)] = float(Engine::Time::realtimeSinceStartup);
      RecordKey[size_t(RecordPos)] = std::string(key);
      RecordPos++;
      return;
    }
  }
  Log::Error("[RecordTime] {0} not recorded: {1} records are already open", key, MaxRecords);
}

std::string Debuger::EndRecordTime(bool printLog) {
  std::string key;
  // Stays empty when no record is open, because zero is a valid elapsed time.
  std::optional<double> elapsed;
  {
    std::lock_guard<std::mutex> lock(recordMutex);
    if (RecordPos > 0) {
      RecordPos--;
      key = std::move(RecordKey[size_t(RecordPos)]);
      // Both readings in single precision, as they were stored; only the difference is widened.
      float now = float(Engine::Time::realtimeSinceStartup);
      elapsed = double(now - RecordTime[size_t(RecordPos)]);
    }
  }
  if (!elapsed) {
    Log::Error("[RecordTime] EndRecordTime without an open record");
    return {};
  }
  if (printLog) Log::Info("[RecordTime] {0} use {1}s", key, *elapsed);
  return CompositeFormat::Format("[RecordTime] {0} use {1}s.", key, *elapsed);
}

void Debuger::WatchPerformance(const std::function<void()>& del) {
  WatchPerformance("执行耗费时间: {0}s", del);
}

void Debuger::WatchPerformance(std::string_view outputStr, const std::function<void()>& del) {
  auto start = std::chrono::steady_clock::now();
  // An exception from del passes through to the caller, and then no time is logged.
  if (del) del();
  // The cast drops fractions of a millisecond: 1234 ms splits into 1 and 234 and prints as
  // 1.2340000.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Whole milliseconds over 1000, exactly: seconds with three digits and four zeros after the point.
  std::string seconds = CompositeFormat::Format("{0}.{1:D3}0000", ms / 1000, ms % 1000);
  Log::Warning(outputStr, seconds);
}

}  // namespace Halvorn
