/*
 * Answers the plugin's static methods and action setters by comparing method names, checking
 * count, return kind and argument types by hand before a value is used. An action must first be
 * registered with NewAction; its setters fill that entry, and SetNotification copies it into the
 * scheduled notification. Tap reads only the copy, so a setter called after scheduling has no
 * effect on it.
 */
#include "platform/android/ScriptedNotificationPlugin.h"

#include "platform/android/NativeMessage.h"
#include "platform/engine/EngineLog.h"

namespace Android {

namespace {

template <class T>
const T& Arg(const std::string& method, const JavaArgs& args, size_t i) {
  // The match is exact, without widening: an int64_t where int32_t is wanted raises. Run Expect
  // first, since at() throws std::out_of_range, not JavaException, for a missing argument. The
  // returned reference points into args and must not outlive them.
  if (auto* v = std::get_if<T>(&args.at(i))) return *v;
  throw JavaException("IllegalArgumentException: " + method + " argument " + std::to_string(i + 1) +
                      " has the wrong type (" + JavaValueText(args[i]) + ")");
}

void Expect(const std::string& method, const JavaArgs& args, size_t count, JavaKind kind, JavaKind wanted) {
  if (args.size() != count)
    throw JavaException("NoSuchMethodError: " + method + " with " + std::to_string(args.size()) + " arguments");
  if (kind != wanted)
    throw JavaException("NoSuchMethodError: " + method + " returns " + JavaKindName(wanted) + ", not " +
                        JavaKindName(kind));
}

// Java null (monostate) becomes nullopt, while an empty string stays a value; other types raise.
std::optional<std::string> OptionalText(const JavaValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  throw JavaException("IllegalArgumentException: a String was expected (" + JavaValueText(v) + ")");
}

}  // namespace

JavaValue ScriptedNotificationPlugin::CallStatic(const std::string& method, const JavaArgs& args, JavaKind kind) {
  if (method == "SetNotification") {
    Expect(method, args, 17, kind, JavaKind::Void);
    Notification n;
    n.id = Arg<int32_t>(method, args, 0);
    n.delayMs = Arg<int64_t>(method, args, 1);
    n.title = Arg<std::string>(method, args, 2);
    n.message = Arg<std::string>(method, args, 3);
    n.subMessage = Arg<std::string>(method, args, 4);
    n.image = Arg<std::string>(method, args, 5);
    n.unused = Arg<std::string>(method, args, 6);
    n.sound = Arg<int32_t>(method, args, 7);
    n.soundName = Arg<std::string>(method, args, 8);
    n.vibrate = Arg<int32_t>(method, args, 9);
    n.lights = Arg<int32_t>(method, args, 10);
    n.bigIcon = Arg<std::string>(method, args, 11);
    n.smallIcon = Arg<std::string>(method, args, 12);
    n.color = Arg<int32_t>(method, args, 13);
    n.package = Arg<std::string>(method, args, 14);
    n.channel = Arg<std::string>(method, args, 15);
    const JavaObjectRef& action = Arg<JavaObjectRef>(method, args, 16);
    // A null action and an unknown handle id both end as end(), so one check refuses both and the
    // null reference is never dereferenced.
    auto a = action ? actions_.find(action->id()) : actions_.end();
    if (a == actions_.end()) throw JavaException("IllegalArgumentException: SetNotification needs an action");
    // Copied, so the notification keeps its action after Release erases the handle's entry.
    n.action = a->second;
    Engine::EngineLog::LogDebug("[notification plugin] scheduled " + std::to_string(n.id) + " in " +
                                std::to_string(n.delayMs) + " ms");
    // The key is read before the move happens: std::move is only a cast, and the assignment runs
    // after the index is evaluated.
    scheduled_[n.id] = std::move(n);
    return {};
  }
  if (method == "CancelPendingNotification") {
    Expect(method, args, 1, kind, JavaKind::Void);
    const int32_t id = Arg<int32_t>(method, args, 0);
    // Recorded even when nothing is scheduled under the id, and repeated cancels add repeated
    // entries.
    cancelled_.push_back(id);
    scheduled_.erase(id);
    Engine::EngineLog::LogDebug("[notification plugin] cancelled " + std::to_string(id));
    return {};
  }
  if (method == "GetImgId") {
    Expect(method, args, 1, kind, JavaKind::Int);
    const std::string& name = Arg<std::string>(method, args, 0);
    // The size is taken before insertion, so the first name gets 0x7f080000 and the second
    // 0x7f080001. A known name keeps its number, because try_emplace leaves an existing entry
    // alone.
    auto it = images_.try_emplace(name, kFirstImageId + static_cast<int32_t>(images_.size())).first;
    return it->second;
  }
  if (method == "CallLuaFun") {
    Expect(method, args, 0, kind, JavaKind::Void);
    ++callLuaFun_;
    return {};
  }
  throw JavaException(std::string("NoSuchMethodError: ") + kManagerClass + "." + method);
}

JavaValue ScriptedNotificationPlugin::CallAction(int64_t id, const std::string& method, const JavaArgs& args,
                                                 JavaKind kind) {
  Action& a = actions_.at(id);
  // One check serves all setters, as each takes one argument and returns nothing. An unknown name
  // with one argument passes here and is refused by the final else.
  Expect(method, args, 1, kind, JavaKind::Void);
  if (method == "setIdentifier")
    a.identifier = OptionalText(args[0]);
  else if (method == "setTitle")
    a.title = OptionalText(args[0]);
  else if (method == "setIcon")
    a.icon = OptionalText(args[0]);
  else if (method == "setForeground")
    a.foreground = Arg<bool>(method, args, 0);
  else if (method == "setTargetGameObject")
    a.targetObject = OptionalText(args[0]);
  else if (method == "setHandlerMethod")
    a.handlerMethod = OptionalText(args[0]);
  else
    throw JavaException(std::string("NoSuchMethodError: ") + kActionClass + "." + method);
  // Reached only after a setter succeeded; a refused name or type leaves no entry.
  a.setters.push_back(method);
  return {};
}

int ScriptedNotificationPlugin::Tap(int32_t id) {
  auto it = scheduled_.find(id);
  if (it == scheduled_.end()) return 0;
  const Action action = it->second.action;
  // Erased before sending, so a handler that schedules the same id again keeps its new
  // notification. The action was copied above because this ends the entry's life.
  scheduled_.erase(it);
  // The notification is used up even when its action has nowhere to send, and the result is then
  // 0.
  if (!action.targetObject || !action.handlerMethod) return 0;
  return NativeMessage::Send(*action.targetObject, *action.handlerMethod, action.identifier.value_or(""));
}

// Leaves actions_ alone, so action handles still held by callers keep working. Image ids start
// again from kFirstImageId.
void ScriptedNotificationPlugin::Reset() {
  scheduled_.clear();
  cancelled_.clear();
  images_.clear();
  callLuaFun_ = 0;
}

}  // namespace Android
