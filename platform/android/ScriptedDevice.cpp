/*
 * Answers Java calls on a small set of Android classes from values held in memory. New sets up an
 * object's state under its id, Call reads or changes it, and Release drops it. The ids come from
 * the caller, which also passes in the make function for any object that has to be handed back. An
 * intent is built up call by call and becomes one line of text in StartActivity. A request that
 * does not fit raises a JavaException, except in New, which returns false and leaves the throwing
 * to its caller.
 */
#include "platform/android/ScriptedDevice.h"

#include <cstdio>

#include "platform/engine/Application.h"

namespace Android {

namespace {

void Expect(bool ok, const std::string& what) {
  if (!ok) throw JavaException("NoSuchMethodError: " + what);
}

// Null means either too few arguments or an argument of another kind, so a caller may test an
// index before it has checked the count.
const std::string* Text(const JavaArgs& args, size_t i) { return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr; }

}  // namespace

bool ScriptedDevice::Owns(const std::string& className) {
  for (const char* c : {kResourcesClass, kConfigurationClass, kLocaleClass, kPlayerObjectClass, kViewClass, kRectClass,
                        kIntentClass, kUriClass})
    if (className == c) return true;
  return false;
}

bool ScriptedDevice::New(int64_t id, const std::string& className, const JavaArgs& args) {
  if (className == kRectClass && args.empty()) {
    rectHeights_[id] = 0;
    return true;
  }
  if (className == kIntentClass && args.size() <= 1) {
    Intent intent;
    if (!args.empty()) {
      const std::string* action = Text(args, 0);
      if (!action) return false;
      intent.action = *action;
    }
    intents_[id] = intent;
    return true;
  }
  return false;
}

JavaValue ScriptedDevice::Call(int64_t id, const std::string& className, const std::string& method,
                               const JavaArgs& args, JavaKind kind,
                               const std::function<JavaObjectRef(const std::string&)>& make) {
  const std::string what = className + "." + method + " with " + std::to_string(args.size()) + " arguments";
  // Compares the kind the caller wants with the one the method gives; the message names the wanted
  // kind.
  auto returns = [&](JavaKind k) { Expect(kind == k, what + " returning " + JavaKindName(kind)); };
  if (className == kResourcesClass && method == "getConfiguration" && args.empty()) {
    returns(JavaKind::Object);
    return make(kConfigurationClass);
  }
  if (className == kLocaleClass && method == "getCountry" && args.empty()) {
    returns(JavaKind::String);
    return country;
  }
  if (className == kPlayerObjectClass && method == "getView" && args.empty()) {
    returns(JavaKind::Object);
    return make(kViewClass);
  }
  if (className == kViewClass && method == "getWindowVisibleDisplayFrame" && args.size() == 1) {
    returns(JavaKind::Void);
    auto* rect = std::get_if<JavaObjectRef>(&args[0]);
    Expect(rect && *rect && (*rect)->className() == kRectClass, what + " (a Rect)");
    // The height is fixed at this moment: a later change of visibleHeight shows only after the
    // frame is asked for again. A visible height of 0 counts as set and does not fall back to the
    // screen's.
    rectHeights_[(*rect)->id()] = visibleHeight.value_or(Engine::Screen::height);
    return {};
  }
  if (className == kRectClass && method == "height" && args.empty()) {
    returns(JavaKind::Int);
    return rectHeights_[id];
  }
  if (className == kIntentClass) {
    Intent& intent = intents_[id];
    returns(JavaKind::Void);
    if (method == "setAction" && Text(args, 0) && args.size() == 1) {
      intent.action = *Text(args, 0);
    } else if (method == "addCategory" && Text(args, 0) && args.size() == 1) {
      intent.categories.push_back(*Text(args, 0));
    } else if (method == "setData" && args.size() == 1 && std::get_if<JavaObjectRef>(&args[0])) {
      const auto& uri = std::get<JavaObjectRef>(args[0]);
      Expect(uri && uri->className() == kUriClass, what + " (a Uri)");
      // The text is copied, so the Uri object may be released before the intent is started.
      intent.data = uris_[uri->id()];
    } else if (method == "addFlags" && args.size() == 1 && std::get_if<int32_t>(&args[0])) {
      // Flags add up over several calls: 0x10000000 followed by 0x00008000 leaves 0x10008000.
      intent.flags |= std::get<int32_t>(args[0]);
    } else {
      Expect(false, what);
    }
    return {};
  }
  Expect(false, what);
  return {};
}

JavaValue ScriptedDevice::GetField(int64_t, const std::string& className, const std::string& field, JavaKind kind,
                                   const std::function<JavaObjectRef(const std::string&)>& make) {
  if (className == kConfigurationClass && field == "locale" && kind == JavaKind::Object) return make(kLocaleClass);
  throw JavaException("NoSuchFieldError: " + className + "." + field);
}

JavaValue ScriptedDevice::GetStatic(const std::string& className, const std::string& field, JavaKind kind) {
  if (className == kVersionClass && field == "SDK_INT" && kind == JavaKind::Int) return sdkInt;
  throw JavaException("NoSuchFieldError: " + className + "." + field);
}

JavaValue ScriptedDevice::CallStatic(const std::string& className, const std::string& method, const JavaArgs& args,
                                     JavaKind kind, const std::function<JavaObjectRef(const std::string&)>& make) {
  if (className == kUriClass && method == "fromParts" && args.size() == 3 && kind == JavaKind::Object && Text(args, 0) &&
      Text(args, 1)) {
    auto uri = make(kUriClass);
    // The parts "package" and "a.b" give "package:a.b"; a string "x" as third argument makes it
    // "package:a.b#x", and a null one adds nothing.
    std::string text = *Text(args, 0) + ":" + *Text(args, 1);
    if (const std::string* fragment = Text(args, 2)) text += "#" + *fragment;
    uris_[uri->id()] = text;
    return uri;
  }
  throw JavaException("NoSuchMethodError: " + className + "." + method + " with " + std::to_string(args.size()) +
                      " arguments");
}

void ScriptedDevice::StartActivity(const JavaArgs& args) {
  auto* ref = args.size() == 1 ? std::get_if<JavaObjectRef>(&args[0]) : nullptr;
  if (!ref || !*ref || (*ref)->className() != kIntentClass)
    throw JavaException("NoSuchMethodError: android.app.Activity.startActivity takes an Intent");
  const Intent& intent = intents_[(*ref)->id()];
  std::string categories;
  for (const auto& c : intent.categories) categories += (categories.empty() ? "" : ",") + c;
  char flags[16];
  // The prefix, eight digits and the terminator take 11 of the 16 bytes, whatever the value.
  std::snprintf(flags, sizeof flags, "0x%08x", static_cast<unsigned>(intent.flags));
  startedActivities.push_back("action=" + intent.action + ";categories=" + categories + ";data=" + intent.data +
                              ";flags=" + flags);
}

void ScriptedDevice::Release(int64_t id) {
  // The id comes without its class, so it is erased from all three maps; erasing an absent key
  // does nothing.
  intents_.erase(id);
  rectHeights_.erase(id);
  uris_.erase(id);
}

// Puts back the reported values and drops the record of started activities. The three object maps
// stay, because handles to those objects may still be in use; their entries go with Release.
void ScriptedDevice::Reset() {
  country = "US";
  sdkInt = 33;
  visibleHeight.reset();
  startedActivities.clear();
}

}  // namespace Android
