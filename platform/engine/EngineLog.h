#pragma once
// The engine's own log: three channels (log, warning, error) and the threaded message event that
// reports every message, from any thread, to its listeners. The host prints it; tests capture it.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class EngineLog {
 public:
  using Listener = std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

  // The three channels.
  static void Log(const std::string& message) { Write(LogType::Log, message); }
  static void LogWarning(const std::string& message) { Write(LogType::Warning, message); }
  static void LogError(const std::string& message) { Write(LogType::Error, message); }
  // A trace (the stand-ins' calls, analytics): a Log message written only while DebugShown says
  // so. The app's logger sets it from its level; without it every trace is written.
  static void LogDebug(const std::string& message) {
    auto shown = DebugShown.load(std::memory_order_relaxed);
    if (!shown || shown()) Log(message);
  }
  static inline std::atomic<bool (*)()> DebugShown{nullptr};
  // Any type, with an optional stack trace (exceptions carry one). Thread-safe.
  static void Write(LogType type, const std::string& message, const std::string& stackTrace = {});

  // The threaded message event; listeners run on the logging thread. Returns an id for removal.
  static int AddThreadedListener(Listener listener);
  static void RemoveThreadedListener(int id);

  // Where messages end up besides the listeners: the host sets one that prints; default none.
  static void SetSink(Listener sink);
};

// Collects engine log messages while alive (tests).
class LogCapture {
 public:
  struct Entry {
    LogType type;
    std::string message;
    std::string stackTrace;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> Entries() const;
  // Messages containing `text`, of `type` unless type is omitted.
  int Count(const std::string& text) const;
  int Count(const std::string& text, LogType type) const;
  bool Contains(const std::string& text) const { return Count(text) > 0; }
  void Clear();

 private:
  int id_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace Engine
