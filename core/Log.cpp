/*
 * Carries messages to the engine log and the engine's stream back to subscribers. A message that
 * passes the level test gets a time stamp and goes out on the engine channel for its level; errors
 * first gain a source place and may be echoed to standard output. In the other direction, one
 * engine listener hands each traced line to the registered callbacks, and the log file is simply
 * one of those callbacks. The `dispatch` lock joins these parts: delivery, removal of a callback
 * and file writes all take it, and they nest, so it has to stay recursive.
 */
#include "core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/lua/Error.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {

namespace {

// Process-wide state behind the static class; never destroyed, since logging may happen at exit.
struct LogState {
  // One delivery of the log stream at a time; also held by every log-file write. Recursive so
  // that a subscriber may log or write the file itself.
  std::recursive_mutex dispatch;
  LogEvent<const std::string&, const std::string&, LogLevel> callbacks;
  std::once_flag hookInstalled;

  // Atomic because the getter reads it without `dispatch`; the setter changes it under that lock.
  std::atomic<bool> isLogFile{false};
  // 0 means not subscribed, which works because LogEvent hands out ids from 1.
  int fileSubscription = 0;  // under `dispatch`

  std::mutex clockMutex;
  std::function<LocalTime()> clock;

  std::mutex console;  // keeps lines on standard output whole
};

LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

// The engine's traces follow the level: shown at Debug and below.
const bool kEngineDebugFollowsLevel = [] {
  // Reads the level when it is called, so a later change of the threshold is seen without
  // installing this again.
  Engine::EngineLog::DebugShown = [] { return Log::LogLevel.load(std::memory_order_relaxed) <= LogLevel::Debug; };
  return true;
}();

LocalTime SystemNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  // The remainder drops whole seconds: 12,345,678 microseconds since the epoch leave 345,678.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
  return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, int(micros)};
}

// "HH:mm:ss.ffff": 24-hour clock, the first four fraction digits.
std::string TimeStamp(const LocalTime& t) {
  char buf[32];
  // Integer division cuts rather than rounds, and the padding keeps the place value: 345678 gives
  // "3456", 5000 gives "0050".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%04d", t.hour, t.minute, t.second, t.microsecond / 100);
  return buf;
}

void WriteStdout(std::string_view text) {
  std::lock_guard<std::mutex> lock(State().console);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Trace and Debug never come out of this mapping, so subscribers do not see the level a message
// was logged at, only one derived from its engine type.
LogLevel LevelOf(Engine::LogType type) {
  switch (type) {
    case Engine::LogType::Error:
      return LogLevel::Error;
    case Engine::LogType::Warning:
      return LogLevel::Warning;
    default:
      return LogLevel::Info;
  }
}

// The one engine-side forwarder, installed on first use and never removed.
void InstallHook() {
  auto& s = State();
  std::call_once(s.hookInstalled, [] {
    Engine::EngineLog::AddThreadedListener(
        [](const std::string& condition, const std::string& stackTrace, Engine::LogType type) {
          auto& st = State();
          // Leaves before taking `dispatch`, so logging with no subscribers does not wait for a
          // file write on another thread.
          if (st.callbacks.Empty()) return;
          // Held across the whole Invoke. Invoke works on a copy of the handlers, so without this
          // lock a removed callback could still be called from that copy.
          std::lock_guard<std::recursive_mutex> lock(st.dispatch);
          st.callbacks.Invoke(condition, stackTrace, LevelOf(type));
        });
  });
}

std::string Demangle(const char* name) {
  int status = 0;
  // The returned buffer comes from malloc and must be freed here. Names that are not mangled C++
  // symbols, such as plain C functions, give a nonzero status and are kept as they are.
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

}  // namespace

void LogFailure(std::string_view what) {
  // Takes the same non-recursive lock as WriteStdout, so it must not be called with `console`
  // held.
  std::lock_guard<std::mutex> lock(State().console);
  std::fprintf(stderr, "%.*s\n", int(what.size()), what.data());
}

// The source file relative to the source root: the build machine's folders say nothing.
std::string SourceRelative(std::string_view file) {
#ifdef HALVORN_SOURCE_ROOT
  constexpr std::string_view root = HALVORN_SOURCE_ROOT;
  // With root "/b/src/", "/b/src/core/Log.cpp" becomes "core/Log.cpp"; a file outside the root
  // keeps its path.
  if (file.starts_with(root)) file.remove_prefix(root.size());
#endif
  while (file.starts_with("../") || file.starts_with("./")) file.remove_prefix(file.starts_with("./") ? 2 : 3);
  return std::string(file);
}

// "Ns::Class::Method" of a signature such as "void Ns::Class::Method(int) const": without the
// return type and the parameters. An anonymous namespace reads "{anonymous}" as gcc writes it
// (clang writes "(anonymous namespace)").
std::string StackFrame::QualifiedName(std::string_view text) {
  std::string spelled(text);
  constexpr std::string_view clangAnonymous = "(anonymous namespace)";
  // Must run before the scan, which would take the space and the parenthesis in clang's spelling
  // for the end of a return type and the start of the parameters.
  for (size_t at; (at = spelled.find(clangAnonymous)) != std::string::npos;)
    spelled.replace(at, clangAnonymous.size(), "{anonymous}");
  const std::string_view signature = spelled;
  int angle = 0;
  size_t nameStart = 0;
  // Each space outside template brackets moves the start of the name, and the first "(" outside
  // them ends it. In "void Ns::Class::Method(int) const" the space at 4 sets nameStart to 5 and
  // the "(" at 22 ends the 17-character name.
  for (size_t i = 0; i < signature.size(); ++i) {
    const char c = signature[i];
    if (c == '<') ++angle;
    else if (c == '>' && angle > 0) --angle;
    else if (angle == 0 && c == ' ') nameStart = i + 1;
    else if (angle == 0 && c == '(') {
      // For "bool Less::operator()(int)" the first "()" is stepped over and the second "(" ends
      // the name, giving "Less::operator()".
      if (signature.substr(nameStart, i - nameStart).ends_with("operator") && signature.substr(i, 2) == "()") {
        ++i;  // the call operator's own "()" is part of its name
        continue;
      }
      return std::string(signature.substr(nameStart, i - nameStart));
    }
  }
  return std::string(signature);
}

StackFrame StackFrame::From(const std::source_location& where) {
  return {SourceRelative(where.file_name()), int(where.line()), QualifiedName(where.function_name())};
}

// ---- emission ----

std::string Log::Format(std::string_view format, std::span<const FormatArg> args) {
  try {
    return CompositeFormat::Format(format, args);
  } catch (const FormatError&) {
    // If "{1}" cannot be formatted with 7 and 8, the result is "{1} | 7, 8", so neither the text
    // nor the values are lost.
    std::string out(format);
    out += " | ";
    for (size_t i = 0; i < args.size(); i++) {
      if (i) out += ", ";
      out += args[i].ToString();
    }
    return out;
  }
}

void Log::DoLog(std::string_view szMsg, std::span<const FormatArg> args, Halvorn::LogLevel level) {
  // Repeats the test in Write because Logs, ConsoleLine and LogErrorWithStack come here directly.
  // Error is the highest level, so no named threshold drops it.
  if (level < LogLevel.load(std::memory_order_relaxed)) return;
  std::string line(1, '[');
  line += TimeStamp(Now());
  line += ']';
  if (args.empty())
    line += szMsg;
  else
    line += Format(szMsg, args);
  line += "\n\n";
  switch (level) {
    case Halvorn::LogLevel::Trace:
    case Halvorn::LogLevel::Warning:
      Engine::EngineLog::LogWarning(line);
      break;
    case Halvorn::LogLevel::Error:
      Engine::EngineLog::LogError(line);
      break;
    default:
      Engine::EngineLog::Log(line);
  }
}

void Log::WriteError(const LogText& err, std::span<const FormatArg> args) {
  LogErrorWithStack(args.empty() ? std::string(err.text) : Format(err.text, args), StackFrame::From(err.where));
}

void Log::Logs(const std::vector<FormatArg>& logs) {
  std::string text;
  for (const FormatArg& a : logs) {
    text += a.ToString();
    text += ", ";
  }
  // Passed without arguments, so braces inside the values are not read as placeholders. The values
  // 1 and "a" give "1, a, ".
  DoLog(text, {}, Halvorn::LogLevel::Info);
}

void Log::LogException(const std::exception& e, std::source_location where) {
  const auto* lua = dynamic_cast<const Lua::Error*>(&e);
  std::string text = "Exception: ";
  text += lua ? lua->Message() : std::string(e.what());
  try {
    // Does nothing when `e` carries no nested exception; otherwise the inner one is thrown and
    // caught just below. Only one level is unwrapped.
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    text += " InnerException: ";
    text += inner.what();
  } catch (...) {
    text += " InnerException: unknown exception";
  }
  // Then the stack: the Lua traceback where the error came from Lua, else where it was caught.
  const StackFrame frame = StackFrame::From(where);
  text += " , ";
  text += lua && !lua->Traceback().empty() ? lua->Traceback() : frame.file + ":" + std::to_string(frame.line) + " " + frame.method;
  LogErrorWithStack(text, frame);
}

void Log::LogErrorWithStack(std::string_view err, const StackFrame& frame) {
  std::string text = "[ERROR]";
  text += err;
  text += "\n\n" + frame.file + ":" + std::to_string(frame.line) + "\t" + frame.method;
  if (EchoErrorsToStdout.load(std::memory_order_relaxed)) WriteStdout(text);
  // `err` is already formatted by now; the empty argument list keeps DoLog from formatting it a
  // second time.
  DoLog(text, {}, Halvorn::LogLevel::Error);
  if (!LogErrorEvent.Empty()) LogErrorEvent.Invoke(std::string(err));
}

// Kept out of line so that it has a native frame of its own: for `stack`, 0 is GetTopStack, 1 is
// this function and 2 is its caller.
__attribute__((noinline)) void Log::LogErrorWithStack(std::string_view err, int stack) {
  LogErrorWithStack(err, GetTopStack(stack));
}

__attribute__((noinline)) StackFrame Log::GetTopStack(int stack) {
  void* frames[64];
  int count = backtrace(frames, 64);
  // With 12 frames captured, 100 becomes 11 and -1 becomes 0.
  int index = std::clamp(stack, 0, count - 1);
  StackFrame frame;
  Dl_info info{};
  if (count > 0 && dladdr(frames[index], &info)) {
    frame.file = info.dli_fname ? info.dli_fname : "";
    if (info.dli_sname) {
      frame.method = Demangle(info.dli_sname);
    } else {
      char buf[32];
      // The offset from the module's load base, unlike the raw address, does not depend on where
      // the module was loaded: 0x7f0000001234 in a module at 0x7f0000000000 gives "+0x1234".
      std::snprintf(buf, sizeof buf, "+0x%zx",
                    size_t(static_cast<char*>(frames[index]) - static_cast<char*>(info.dli_fbase)));
      frame.method = buf;
    }
  }
  return frame;
}

// ---- checks and assertions ----

bool Log::CheckPresent(bool present, const LogText& formatStr, std::span<const FormatArg> args) {
  if (present) return true;
  std::string text = "[!!!]";
  text += formatStr.text.empty() ? std::string_view("[Check Null] Failed!") : formatStr.text;
  // LogText only views `text`, which lives until WriteError returns. Passing `where` on makes the
  // error name the caller of Check instead of this line.
  WriteError(LogText(text, formatStr.where), args);
  return false;
}

void Log::Assert(bool result, std::source_location where) {
  if (result) return;
  // Logged before the throw, so the failure is recorded even if a caller swallows the exception.
  LogErrorWithStack("Assertion Failed!", StackFrame::From(where));
  throw std::runtime_error("Assert");
}

// The comparison yields a bool and so selects the bool overload; `where` is handed on because its
// default would name this line.
void Log::Assert(int32_t result, std::source_location where) { Assert(result != 0, where); }
void Log::Assert(int64_t result, std::source_location where) { Assert(result != 0, where); }

void Log::ConsoleLine(std::string_view log, std::span<const FormatArg> args) {
  // In the editor the line is subject to the level threshold and gets a stamp; on standard output
  // it has neither.
  if (IsInEditor) {
    DoLog(log, args, Halvorn::LogLevel::Info);
    return;
  }
  std::string line = args.empty() ? std::string(log) : Format(log, args);
  line += '\n';
  WriteStdout(line);
}

// ---- log stream ----

int Log::AddLogCallback(LogCallback callback) {
  InstallHook();
  return State().callbacks.Add(std::move(callback));
}

void Log::RemoveLogCallback(int id) {
  InstallHook();
  // Waits for a delivery in progress on another thread: once this returns, the callback is not
  // called again, so its owner may go away.
  std::lock_guard<std::recursive_mutex> lock(State().dispatch);
  State().callbacks.Remove(id);
}

// ---- log file ----

bool Log::IsLogFile() { return State().isLogFile; }

void Log::IsLogFile(bool value) {
  auto& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.dispatch);
  s.isLogFile = value;
  // Subscribed at most once, so switching on twice does not write every line twice.
  if (value && s.fileSubscription == 0) {
    s.fileSubscription = AddLogCallback(&Log::LogFileCallbackHandler);
  } else if (!value && s.fileSubscription != 0) {
    RemoveLogCallback(s.fileSubscription);
    s.fileSubscription = 0;
  }
}

void Log::LogFileCallbackHandler(const std::string& condition, const std::string& stacktrace,
                                 Halvorn::LogLevel type) {
  std::string entry = condition;
  if (type < Halvorn::LogLevel::Error) entry += stacktrace;
  entry += "\n\n";
  try {
    LogToFile(entry);
  } catch (const std::exception& e) {
    // One second attempt, with the failure as its text. If that fails too, standard error is used,
    // since logging from here would call this subscriber again.
    try {
      LogToFile(CompositeFormat::Format("LogFileError: {0}, {1}", condition, e.what()));
    } catch (const std::exception& again) {
      LogFailure(std::string("log file unusable: ") + again.what());
    }
  }
}

void Log::LogToFile(std::string_view szMsg, bool append) {
  std::lock_guard<std::recursive_mutex> lock(State().dispatch);
  std::filesystem::path path = GetLogPath();
  if (path.has_parent_path()) {
    // A link planted at the folder or the file would take the log outside the document folder.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path.parent_path())))
      throw std::system_error(ELOOP, std::generic_category(), "log folder is a link: " + path.parent_path().string());
    std::filesystem::create_directories(path.parent_path());
  }
  // O_NOFOLLOW makes the open fail when the file itself is a link, and O_EXCL makes it fail when
  // the file already exists.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
  const int fd = ::open(path.c_str(), flags, 0644);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, append ? "ab" : "wb") : nullptr;
  if (!f) {
    // Saved at once, because close may overwrite errno.
    const int err = errno;
    if (fd >= 0) ::close(fd);
    throw std::system_error(err, std::generic_category(), "cannot open " + path.string());
  }
  int err = 0;  // the first failure's
  // The flush brings out errors that buffering would hide until later. EIO stands in when errno is
  // 0, so a failure never ends up as code 0 and passes for success.
  if (std::fwrite(szMsg.data(), 1, szMsg.size(), f) != szMsg.size() || std::fflush(f) != 0) err = errno ? errno : EIO;
  // Runs even after a failed write, since it also releases the descriptor; an earlier error is
  // kept.
  if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  if (err) throw std::system_error(err, std::generic_category(), "cannot write " + path.string());
}

bool Log::HasLogFile() {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  return std::filesystem::exists(GetLogPath(), ec);
}

std::string Log::GetLogPath() {
  // Read anew on every call, so the first write after midnight goes to a new file. 5 March 2024
  // gives "game_2024_3_5.log".
  LocalTime t = Now();
  std::string folder = IsInEditor ? std::string("logs/") : Engine::Application::persistentDataPath + "/logs/";
  return folder + CompositeFormat::Format("game_{0}_{1}_{2}.log", t.year, t.month, t.day);
}

// ---- clock ----

void Log::SetClock(std::function<LocalTime()> clock) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.clockMutex);
  s.clock = std::move(clock);
}

LocalTime Log::Now() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.clockMutex);
  // The custom clock runs with `clockMutex` held, so it must not call Now, SetClock or anything
  // that stamps a log line: the mutex is not recursive.
  return s.clock ? s.clock() : SystemNow();
}

}  // namespace Halvorn
