#pragma once
// Small UI services for Lua: Lua peers for package components, an in-game console of recent
// engine log messages, the app's target frame rate, and quitting.
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/Table.h"

namespace Halvorn::UI {

class FUIUtils {
 public:
  static inline int logMaxCount = 100;
  static inline std::list<std::string> linkList;  // newest first
  static inline int FrameRate = 30;                // the full frame rate the throttle restores

  // Whenever the UI package builds `url`, it makes a `baseType` ("GComponent", ...) and gives it
  // the peer table that table.Extend(instance, url) returns.
  static void SetExtension(const std::string& url, const std::string& baseType, const Lua::Table& table);
  static void ReplaceFont(const std::string&, const std::string&) {}
  // Subscribes the console to the engine's log messages; a second call keeps the one subscription.
  static void StartLogConsole();
  static void HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type);
  static std::vector<std::string> GetConsole();
  static void QuitGame() { Engine::Application::Quit(); }
  static void SetFrameRate(int rate) {
    FrameRate = rate;
    Engine::Application::targetFrameRate = rate;
  }

  // Back to a fresh process (tests).
  static void ResetForTests();

 private:
  static inline std::mutex mutex_;  // messages arrive on the logging thread
  static inline int listener_ = -1;
};

void RegisterFUIUtilsLua();

}  // namespace Halvorn::UI
