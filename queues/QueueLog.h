#pragma once
// Where the queues write. The queues sit below the app's logger and the resource manager, so
// those set these hooks when they start; until then every hook does nothing. Main thread only.
#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>

#include "queues/LoadQueuePriority.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

class QueueLog {
 public:
  using Writer = std::function<void(const std::string& message)>;

  // The app's logger levels.
  static inline Writer Info;
  static inline Writer Warning;
  static inline Writer Error;
  // The bundle and queue trace (the resource manager's bundle-info log) and its switch; a trace
  // is formatted only while the writer is set and the switch, if set, says on.
  static inline Writer BundleInfo;
  static inline std::function<bool()> BundleInfoOn;

  static bool TraceOn() { return BundleInfo && (!BundleInfoOn || BundleInfoOn()); }
  // Writes pattern with "{0}", "{1}"... replaced by args, when the trace is on.
  static void Trace(std::string_view pattern, std::initializer_list<std::string_view> args);
  static void WriteError(const std::string& message) { if (Error) Error(message); }
  static void WriteWarning(const std::string& message) { if (Warning) Warning(message); }

  // Drops every hook (tests).
  static void Reset();

  // Texts as the trace writes its arguments.
  static std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);
  static std::string Text(bool value) { return value ? "True" : "False"; }
  static std::string Text(LoadQueuePriority priority);
  // An item's result: empty for none, an engine object as "name (Type)".
  static std::string Text(const std::any& value);
  // The readable full name of a type.
  static std::string TypeName(const std::type_info& type);
  // A sharing key: "(path, Type)".
  static std::string KeyText(const std::string& path, const std::type_info& resultType);
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
