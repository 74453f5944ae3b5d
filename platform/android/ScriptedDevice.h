#pragma once
// The Android system classes the device services reach through the scripted native SDK's Java
// runtime: the activity's resources, configuration and locale (the country), the engine
// player's view with its visible display frame (the soft keyboard), Rect, Intent, Uri and
// Build$VERSION. The intent's builder calls (setAction, addCategory, setData, addFlags) are
// called for nothing (void). Intents started with the activity's "startActivity" are recorded as text.
// Methods check their argument count and kinds like a Java signature; a mismatch raises
// JavaException. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Android {

class ScriptedDevice {
 public:
  static constexpr const char* kResourcesClass = "android.content.res.Resources";
  static constexpr const char* kConfigurationClass = "android.content.res.Configuration";
  static constexpr const char* kLocaleClass = "java.util.Locale";
  static constexpr const char* kPlayerObjectClass = "com.halvorn.engine.HalvornPlayer";
  static constexpr const char* kViewClass = "android.view.View";
  static constexpr const char* kRectClass = "android.graphics.Rect";
  static constexpr const char* kIntentClass = "android.content.Intent";
  static constexpr const char* kUriClass = "android.net.Uri";
  static constexpr const char* kVersionClass = "android.os.Build$VERSION";
  // The activity's field holding the engine's player object.
  static constexpr const char* kPlayerField = "mHalvornPlayer";

  // What the device reports.
  std::string country = "US";
  int32_t sdkInt = 33;
  std::optional<int32_t> visibleHeight;  // the window's visible height; none: the screen's (no keyboard)
  // "action=...;categories=...;data=...;flags=0x..." of each intent started, in order.
  std::vector<std::string> startedActivities;

  // Whether the class is one of these (its objects' calls come here).
  static bool Owns(const std::string& className);
  // A new object's state; false when the class or arity is not known.
  bool New(int64_t id, const std::string& className, const JavaArgs& args);
  JavaValue Call(int64_t id, const std::string& className, const std::string& method, const JavaArgs& args,
                 JavaKind kind, const std::function<JavaObjectRef(const std::string&)>& make);
  JavaValue GetField(int64_t id, const std::string& className, const std::string& field, JavaKind kind,
                     const std::function<JavaObjectRef(const std::string&)>& make);
  JavaValue GetStatic(const std::string& className, const std::string& field, JavaKind kind);
  JavaValue CallStatic(const std::string& className, const std::string& method, const JavaArgs& args, JavaKind kind,
                       const std::function<JavaObjectRef(const std::string&)>& make);
  // The activity started an intent.
  void StartActivity(const JavaArgs& args);
  void Release(int64_t id);
  void Reset();

 private:
  struct Intent {
    std::string action;
    std::vector<std::string> categories;
    std::string data;
    int32_t flags = 0;
  };
  std::map<int64_t, Intent> intents_;
  std::map<int64_t, int32_t> rectHeights_;
  std::map<int64_t, std::string> uris_;
};

}  // namespace Android
