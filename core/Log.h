#pragma once
// The one logger of the program and of the Lua code. Messages below `Log::LogLevel` are dropped;
// the rest are stamped "[HH:mm:ss.ffff]" and written to the engine log on the channel of their
// level (Trace and Warning: warning; Error: error; others: plain). Errors carry the place they were
// logged from. Subscribers see the engine's whole log stream (also what other code logs to the
// engine directly), and `IsLogFile` copies that stream into a daily file under "logs/".
//
// Threads: every entry may be called from any thread. Subscribers are called on the thread that
// logged, one delivery at a time (one lock), which also serialises every write to the log file.
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/CompositeFormat.h"

namespace Halvorn {

enum class LogLevel : int32_t { All = 0, Trace = 1, Debug = 2, Info = 3, Warning = 4, Error = 5 };

// Subscriber of the engine's log stream: (condition, stack trace, level).
using LogCallback = std::function<void(const std::string& condition, const std::string& stackTrace, LogLevel type)>;

// One call-stack frame as error lines print it: "{file}:{line}\t{method}".
struct StackFrame {
  std::string file;
  int line = 0;
  std::string method;
  static StackFrame From(const std::source_location& where);
  // The qualified name of a function from its signature as std::source_location gives it.
  static std::string QualifiedName(std::string_view signature);
};

// A message text that remembers where it was written, so error lines can name the caller.
struct LogText {
  LogText(const char* text, std::source_location where = std::source_location::current())
      : text(text ? text : ""), where(where) {}
  LogText(const std::string& text, std::source_location where = std::source_location::current())
      : text(text), where(where) {}
  LogText(std::string_view text, std::source_location where = std::source_location::current())
      : text(text), where(where) {}
  std::string_view text;
  std::source_location where;
};

// Subscribers in subscription order, removed by the id that Add returned. Thread-safe; Invoke
// calls the subscribers present when it starts, and a subscriber that throws does not stop the
// others (its failure goes to standard error: logging never fails its caller).
template <class... A>
class LogEvent {
 public:
  using Handler = std::function<void(A...)>;
  int Add(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.emplace(nextId_, std::move(handler));
    return nextId_++;
  }
  void Remove(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_.erase(id);
  }
  bool Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handlers_.empty();
  }
  void Invoke(A... args) const;

 private:
  mutable std::mutex mutex_;
  std::map<int, Handler> handlers_;
  int nextId_ = 1;
};

// A value that Check and Assert can test for presence (pointers, handles, optionals, functions).
template <class T>
concept Presence = !std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>;

// Local wall-clock time as the log stamps and the log file name use it.
struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, microsecond = 0;
};

class Log {
 public:
  // Threshold: a message of level L is emitted when LogLevel <= L. Info at start.
  static inline std::atomic<Halvorn::LogLevel> LogLevel{Halvorn::LogLevel::Info};
  // Inside the engine's editor: the log folder is "logs/" in the working folder and
  // LogConsole_MultiThread goes to the engine log. The host sets it before the app starts.
  static inline std::atomic<bool> IsInEditor{false};
  // Errors also go to standard output as they are written; a host whose engine-log sink prints
  // them already turns this off, so each line is printed once.
  static inline std::atomic<bool> EchoErrorsToStdout{true};
  // Receives the bare text of every error that passes through LogErrorWithStack.
  static inline LogEvent<const std::string&> LogErrorEvent;

  // Level entries: with no arguments the text is used as it is (braces untouched); with
  // arguments it is a composite format. A text that does not match its arguments is written raw
  // followed by the arguments: a log call never throws.
  template <class... A>
  static void Trace(std::string_view log, const A&... args) { Write(Halvorn::LogLevel::Trace, log, args...); }
  template <class... A>
  static void Debug(std::string_view log, const A&... args) { Write(Halvorn::LogLevel::Debug, log, args...); }
  template <class... A>
  static void Info(std::string_view log, const A&... args) { Write(Halvorn::LogLevel::Info, log, args...); }
  template <class... A>
  static void Warning(std::string_view err, const A&... args) { Write(Halvorn::LogLevel::Warning, err, args...); }
  template <class... A>
  static void LogWarning(std::string_view err, const A&... args) { Write(Halvorn::LogLevel::Warning, err, args...); }
  // Errors are always emitted, with the caller's file:line, also to standard output and LogErrorEvent.
  template <class... A>
  static void Error(LogText err, const A&... args) { WriteError(err, Args(args...)); }
  template <class... A>
  static void LogError(LogText err, const A&... args) { WriteError(err, Args(args...)); }

  // The engine of the level entries: `szMsg` filled with `args` (when there are any) at `level`.
  static void DoLog(std::string_view szMsg, std::span<const FormatArg> args, Halvorn::LogLevel level);
  // Composite formatting that never throws (see the level entries).
  static std::string Format(std::string_view format, std::span<const FormatArg> args);

  // The texts of `logs`, each followed by ", ", at Info without formatting.
  static void Logs(const std::vector<FormatArg>& logs);
  // "Exception: {message}" plus " InnerException: {message}" of a nested exception, as an error.
  static void LogException(const std::exception& e, std::source_location where = std::source_location::current());
  // "[ERROR]{err}\n\n{file}:{line}\t{method}" to standard output and the error channel; then
  // LogErrorEvent gets `err` alone.
  static void LogErrorWithStack(std::string_view err, const StackFrame& frame);
  // As above with the frame GetTopStack(stack) finds from here.
  static void LogErrorWithStack(std::string_view err, int stack);
  // Frame `stack` of the current native call stack (0 is GetTopStack itself), clamped to the
  // outermost one. Native frames have no line information: file is the module, line 0, method
  // the symbol when the module exports one.
  static StackFrame GetTopStack(int stack);

  // Whether `obj` is present; when absent logs the error "[!!!]" + formatStr (or
  // "[!!!][Check Null] Failed!" when formatStr is empty) formatted with `args`.
  template <Presence T, class... A>
  static bool Check(const T& obj, LogText formatStr, const A&... args) {
    return CheckPresent(static_cast<bool>(obj), formatStr, Args(args...));
  }
  template <Presence T>
  static bool Check(const T& obj, std::source_location where = std::source_location::current()) {
    return CheckPresent(static_cast<bool>(obj), LogText("", where), {});
  }

  // On a false / zero / absent value: logs "Assertion Failed!" with the caller's place, then
  // throws std::runtime_error("Assert").
  static void Assert(bool result, std::source_location where = std::source_location::current());
  static void Assert(int32_t result, std::source_location where = std::source_location::current());
  static void Assert(int64_t result, std::source_location where = std::source_location::current());
  template <Presence T>
  static void Assert(const T& obj, std::source_location where = std::source_location::current()) {
    Assert(static_cast<bool>(obj), where);
  }

  // Safe from any thread: outside the editor the formatted text goes to standard output as one
  // line and the engine log is not touched; in the editor it is an Info message.
  template <class... A>
  static void LogConsole_MultiThread(std::string_view log, const A&... args) {
    ConsoleLine(log, Args(args...));
  }

  // Subscribers of the engine's log stream. The first call installs the one forwarder on the
  // engine's threaded log event (for good); engine types map error -> Error, warning -> Warning,
  // everything else -> Info. AddLogCallback returns the id RemoveLogCallback takes; once
  // RemoveLogCallback returns (outside a delivery) the callback is not called again.
  static int AddLogCallback(LogCallback callback);
  static void RemoveLogCallback(int id);

  // The log-file switch: on subscribes LogFileCallbackHandler (once), off unsubscribes it.
  static bool IsLogFile();
  static void IsLogFile(bool value);
  // The file subscriber: appends condition + stack trace + "\n\n" (errors: condition + "\n\n");
  // a failed write is replaced by the line "LogFileError: {condition}, {failure}".
  static void LogFileCallbackHandler(const std::string& condition, const std::string& stacktrace,
                                     Halvorn::LogLevel type);
  // Writes `szMsg` as it is to GetLogPath(), creating the folder. append = false makes a new
  // file and fails when it exists. Throws std::system_error / filesystem_error when writing fails.
  // Serialised with the file subscriber.
  static void LogToFile(std::string_view szMsg, bool append = true);
  static bool HasLogFile();
  // "logs/game_{year}_{month}_{day}.log" under the persistent data folder ("logs/" of the working
  // folder in the editor), today's local date without leading zeros.
  static std::string GetLogPath();

  // The local time used for stamps and the file name; an empty function restores the system
  // clock. Set it before logging from other threads starts.
  static void SetClock(std::function<LocalTime()> clock);
  static LocalTime Now();

 private:
  template <class... A>
  static std::array<FormatArg, sizeof...(A)> Args(const A&... args) {
    return {FormatArg(args)...};
  }
  template <class... A>
  static void Write(Halvorn::LogLevel level, std::string_view msg, const A&... args) {
    if (level < LogLevel.load(std::memory_order_relaxed)) return;  // before converting arguments
    DoLog(msg, Args(args...), level);
  }
  static void WriteError(const LogText& err, std::span<const FormatArg> args);
  static bool CheckPresent(bool present, const LogText& formatStr, std::span<const FormatArg> args);
  static void ConsoleLine(std::string_view log, std::span<const FormatArg> args);
};

// Sets the level while it lives and puts the previous one back (a test reading Debug traces).
class ScopedLogLevel {
 public:
  explicit ScopedLogLevel(LogLevel level) : was_(Log::LogLevel.load()) { Log::LogLevel = level; }
  ~ScopedLogLevel() { Log::LogLevel = was_; }
  ScopedLogLevel(const ScopedLogLevel&) = delete;
  ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

 private:
  LogLevel was_;
};

// Writes one line to standard error; for failures that cannot go through the log itself.
void LogFailure(std::string_view what);

template <class... A>
void LogEvent<A...>::Invoke(A... args) const {
  std::vector<Handler> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, h] : handlers_) snapshot.push_back(h);
  }
  for (auto& h : snapshot) {
    try {
      h(args...);
    } catch (const std::exception& e) {
      LogFailure(std::string("log subscriber failed: ") + e.what());
    } catch (...) {
      LogFailure("log subscriber failed");
    }
  }
}

// Registers Log and LogLevel with the Lua binding (Halvorn.Log, Halvorn.LogLevel). Once, by the host.
void RegisterLogLua();

}  // namespace Halvorn
