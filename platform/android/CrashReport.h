#pragma once
// Stand-in for the crash-report SDK: it records what the app gives it (the defaults, the app id,
// the debug switch, the user id, the log callback and the exception handler) so tests and the
// sample can see it. Reports of uncaught errors go nowhere. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Android {

class CrashReport {
 public:
  struct Strategy {
    std::string channel;
    std::string appVersion;
    std::string user;
    int delayMs = 0;
  };
  // The log callback composes extra text for each report; it returns the text it composed.
  using LogCallback = std::function<std::string()>;

  static void SetDefaults(Strategy strategy) { S().strategy = std::move(strategy); }
  static void SetDebugMode(bool on) { S().debugMode = on; }
  static void Init(const std::string& appId) {
    S().appId = appId;
    S().initialised = true;
  }
  static void SetUserId(const std::string& uid) { S().userId = uid; }
  static void RegisterLogCallback(LogCallback callback) { S().logCallback = std::move(callback); }
  static void EnableExceptionHandler() { S().exceptionHandler = true; }
  // A caught error text handed to the reporter.
  static void PostException(const std::string& text) { S().exceptions.push_back(text); }

  struct State {
    bool initialised = false;
    std::string appId;
    bool debugMode = false;
    Strategy strategy;
    std::string userId;
    LogCallback logCallback;
    bool exceptionHandler = false;
    std::vector<std::string> exceptions;
  };
  static const State& Recorded() { return S(); }
  static void Reset() { S() = State{}; }

 private:
  static State& S();
};

}  // namespace Android
