#pragma once
// The scripted native SDK: the Java side of the publisher's SDK as tests and the sample need it.
// It answers the Java bridge (JavaRuntime) for the player class's "currentActivity" and for the
// activity's methods, each known by name and argument count; an unknown name or arity raises
// JavaException like a missing Java method. Every call is recorded (method and arguments).
//
// Boolean and text methods return at once: a value set with SetResult, else a fixed default.
// Answers are never synchronous: a request that the SDK answers queues its JSON text
// ({"code", "event_name", "message", "data"}) and a later frame delivers it through
// NativeMessage to the scene object named by "setListenerObjectName", method "HalvNativeBack".
// Per method a policy says how it answers: success, failure code, cancel, no answer, after N
// frames, malformed text, or duplicated. Only the latest calls are kept (kKeptCalls). A payment
// success carries the game's order id ("cp_order_id") and a store order id of its own
// ("order_id"). Before a listener is named, answers are dropped.
// The login relay's "doLogin" with a JSON object naming a "luaFun" is answered a frame later by
// the message "JavaCallLua" to the "SdkModel" scene object: {"luaFun", "code", "data":
// {"account_id"}} (policy "none": no answer; "failure": its code and no data). Each call is
// written to the engine log as a Debug trace ("[native sdk] received ..."), credential
// arguments masked.
// The local-notification plugin's classes (ScriptedNotificationPlugin) and the Android system
// classes of the device services (ScriptedDevice) are part of this runtime.
// Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedDevice.h"
#include "platform/android/ScriptedNotificationPlugin.h"

namespace Android {

struct AnswerPolicy {
  enum class Outcome { Success, Failure, Cancel, NoAnswer, Malformed };
  Outcome outcome = Outcome::Success;
  std::string failureCode = "40001";  // the "code" of a failure answer
  int afterFrames = 1;                // delivered this many frames after the request (at least 1)
  int copies = 1;                     // 2 or more: the same answer delivered again, a frame apart
  std::string data;                   // JSON object text for the answer's "data"; empty: the default

  static AnswerPolicy Success(std::string data = {}) {
    return With(Outcome::Success, [&](auto& p) { p.data = data; });
  }
  static AnswerPolicy Failure(std::string code) {
    return With(Outcome::Failure, [&](auto& p) { p.failureCode = code; });
  }
  static AnswerPolicy Cancel() { return With(Outcome::Cancel); }
  static AnswerPolicy NoAnswer() { return With(Outcome::NoAnswer); }
  static AnswerPolicy Malformed() { return With(Outcome::Malformed); }
  static AnswerPolicy After(int frames) {
    return With(Outcome::Success, [&](auto& p) { p.afterFrames = frames; });
  }
  static AnswerPolicy Duplicate() {
    return With(Outcome::Success, [](auto& p) { p.copies = 2; });
  }
  // A policy by name, as a tester writes it: "success", "failure" or "failure:CODE", "cancel",
  // "none", "malformed", "duplicate", "after:N". Anything else: nullopt.
  static std::optional<AnswerPolicy> Parse(const std::string& text);
  // The names Parse knows, for a usage text.
  static const char* Names() { return "success, failure[:CODE], cancel, none, malformed, duplicate, after:N"; }

 private:
  template <class F = void (*)(AnswerPolicy&)>
  static AnswerPolicy With(
      Outcome outcome, F set = [](AnswerPolicy&) {}) {
    AnswerPolicy p;
    p.outcome = outcome;
    set(p);
    return p;
  }
};

class ScriptedNativeSdk : public JavaRuntime, public std::enable_shared_from_this<ScriptedNativeSdk> {
 public:
  struct RecordedCall {
    std::string method;
    JavaArgs args;
    std::string ArgsText() const;  // "a, b, 3"
  };
  // The code of a successful answer.
  static constexpr const char* kCodeValid = "20000";
  // How many of the latest calls are kept; older ones are forgotten.
  static constexpr size_t kKeptCalls = 4096;

  // The process's scripted SDK, the default Java runtime.
  static std::shared_ptr<ScriptedNativeSdk> Shared();

  JavaValue GetStatic(const std::string& className, const std::string& field, JavaKind kind) override;
  JavaValue CallStatic(const std::string& className, const std::string& method, const JavaArgs& args,
                       JavaKind kind) override;
  JavaValue Call(const JavaHandle& object, const std::string& method, const JavaArgs& args, JavaKind kind) override;
  JavaValue GetField(const JavaHandle& object, const std::string& field, JavaKind kind) override;
  JavaObjectRef New(const std::string& className, const JavaArgs& args) override;
  JavaObjectRef NewProxy(std::shared_ptr<AndroidJavaProxy> proxy) override;
  void Release(int64_t id) override;

  // The local-notification plugin's classes live in the same runtime.
  ScriptedNotificationPlugin& Notifications() { return notifications_; }
  // So do the Android system classes of the device services.
  ScriptedDevice& Device() { return device_; }

  // Whether the activity has a method of that name taking `arity` arguments.
  static bool HasMethod(const std::string& method, int arity);
  // Every method name the activity has, sorted.
  static std::vector<std::string> MethodNames();

  // The latest calls (at most kKeptCalls), oldest first.
  const std::deque<RecordedCall>& Calls() const { return calls_; }
  std::vector<RecordedCall> CallsTo(const std::string& method) const;
  void ClearCalls() { calls_.clear(); }

  void SetResult(const std::string& method, JavaValue value) { results_[method] = std::move(value); }
  void SetPolicy(const std::string& method, AnswerPolicy policy) { policies_[method] = std::move(policy); }
  // From now on the activity's method throws JavaException with this text, as a Java method
  // that fails does (the call is still recorded).
  void SetThrows(const std::string& method, std::string exception) { throws_[method] = std::move(exception); }
  // Queues an answer of the caller's own making, delivered `afterFrames` frames from now.
  void SendAnswer(std::string text, int afterFrames = 1);
  // The SDK's advertising-id fetcher: "requestAdvertisingId" with a proxy of the callback
  // interface is answered a frame later by the proxy's "onResult" with the advertising id
  // (getAdId's result); policy "none" on "requestAdvertisingId": no answer.
  static constexpr const char* kAdIdFetcherClass = "com.halvorn.sdk.AdvertisingIdFetcher";
  static constexpr const char* kAdIdCallbackInterface = "com.halvorn.sdk.AdvertisingIdPluginCallback";
  // The login relay's object and the account id its answers carry.
  static constexpr const char* kRelayObject = "SdkModel";
  static constexpr const char* kRelayAccount = "scripted-account-0001";
  // The scene object that answers go to ("setListenerObjectName").
  const std::string& ListenerObjectName() const { return listener_; }
  size_t PendingAnswers() const { return pending_.size(); }
  // Delivers the answers that are due by this frame; the frame pump calls it.
  void DeliverDue();
  // Live Java handles (for tests of release).
  size_t LiveHandles() const { return live_.size(); }

  // Back to a fresh SDK: no calls, results, policies, answers, listener or notifications
  // (handles stay valid).
  void Reset();

  // The arguments as the SDK's log line shows them: credentials and role data as "***", long
  // texts cut.
  static std::string LoggedArgs(const std::string& method, const JavaArgs& args);
  // The answer text for an event, as the SDK writes it.
  static std::string Answer(const std::string& eventName, const std::string& code, const std::string& message,
                            const std::string& data);

 private:
  // A message to a scene object or a call into a proxy, due on a frame.
  struct Pending {
    int64_t dueFrame;
    std::function<void()> deliver;
  };
  // The result set for the method (SetResult), else its default.
  JavaValue ResultOf(const std::string& method) const;
  JavaValue DefaultResult(const std::string& method) const;
  AnswerPolicy PolicyFor(const std::string& method) const;
  void Answer(const std::string& method, const JavaArgs& args);
  void EnsurePump();
  void Record(std::string method, const JavaArgs& args);
  void Relay(const JavaArgs& args);
  JavaValue CallFetcher(const std::string& method, const JavaArgs& args, JavaKind kind);
  void Queue(int afterFrames, std::function<void()> deliver);

  std::deque<RecordedCall> calls_;
  std::map<std::string, std::string> throws_;
  std::map<std::string, JavaValue> results_;
  std::map<std::string, AnswerPolicy> policies_;
  std::deque<Pending> pending_;
  std::string listener_;
  std::map<int64_t, std::string> live_;
  std::map<int64_t, std::shared_ptr<AndroidJavaProxy>> proxies_;
  int64_t nextId_ = 1;
  JavaObjectRef activity_;
  int64_t orders_ = 0;  // store order ids handed out
  ScriptedNotificationPlugin notifications_;
  ScriptedDevice device_;
  JavaObjectRef Make(const std::string& className);
};

}  // namespace Android
