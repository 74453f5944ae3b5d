#pragma once
// The least Java bridge the framework calls: Java object handles, static fields and methods of a
// class, methods of an object called by name with an argument array, and a result of the asked
// kind. `JavaRuntime` is the interface a real bridge would implement; here the scripted native
// SDK (ScriptedNativeSdk) answers it. A missing method, a wrong arity or a result of another kind
// raise JavaException, as the engine's bridge raises the Java side's error. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Android {

class JavaRuntime;

// A reference to a Java object; the runtime frees it when the last copy goes.
class JavaHandle {
 public:
  JavaHandle(std::shared_ptr<JavaRuntime> runtime, int64_t id, std::string className);
  ~JavaHandle();
  JavaHandle(const JavaHandle&) = delete;
  JavaHandle& operator=(const JavaHandle&) = delete;
  int64_t id() const { return id_; }
  const std::string& className() const { return className_; }
  JavaRuntime& runtime() const { return *runtime_; }

 private:
  std::shared_ptr<JavaRuntime> runtime_;
  int64_t id_;
  std::string className_;
};
using JavaObjectRef = std::shared_ptr<const JavaHandle>;

// A boxed Java value: null, Boolean, Integer, Long, Double, String or an object.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JavaObjectRef>;
using JavaArgs = std::vector<JavaValue>;
enum class JavaKind { Void, Boolean, Int, Double, String, Object };

const char* JavaKindName(JavaKind kind);
// "null", "true", "12", "1.5", the text, or "<object ClassName>": for logs and tests.
std::string JavaValueText(const JavaValue& value);

class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A C++ object standing for an implementation of a Java interface (the engine's
// AndroidJavaProxy): the runtime calls Invoke when the Java side calls one of its methods. Pass
// it to Java as the object JavaRuntime::NewProxy makes for it.
class AndroidJavaProxy {
 public:
  explicit AndroidJavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
  virtual ~AndroidJavaProxy() = default;
  const std::string& interfaceName() const { return interfaceName_; }
  virtual JavaValue Invoke(const std::string& method, const JavaArgs& args) = 0;

 private:
  std::string interfaceName_;
};

class JavaRuntime {
 public:
  virtual ~JavaRuntime() = default;
  virtual JavaValue GetStatic(const std::string& className, const std::string& field, JavaKind kind) = 0;
  virtual JavaValue CallStatic(const std::string& className, const std::string& method, const JavaArgs& args,
                               JavaKind kind) = 0;
  virtual JavaValue Call(const JavaHandle& object, const std::string& method, const JavaArgs& args, JavaKind kind) = 0;
  // A field of an object; a runtime without it raises JavaException.
  virtual JavaValue GetField(const JavaHandle& object, const std::string& field, JavaKind kind);
  // A new instance of the class (`new ClassName(args)`); a runtime without such a class raises
  // JavaException.
  virtual JavaObjectRef New(const std::string& className, const JavaArgs& args);
  // A Java object of the proxy's interface whose calls reach the proxy; the runtime keeps the
  // proxy while the object lives. A runtime without proxies raises JavaException.
  virtual JavaObjectRef NewProxy(std::shared_ptr<AndroidJavaProxy> proxy);
  // The handle with this id is gone.
  virtual void Release(int64_t id) = 0;

  // The runtime the bridge classes use: the one set, else the scripted native SDK.
  static std::shared_ptr<JavaRuntime> Current();
  static void SetCurrent(std::shared_ptr<JavaRuntime> runtime);
};

namespace detail {
template <class R>
constexpr JavaKind KindOf() {
  if constexpr (std::is_void_v<R>)
    return JavaKind::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return JavaKind::Boolean;
  else if constexpr (std::is_same_v<R, int32_t>)
    return JavaKind::Int;
  else if constexpr (std::is_same_v<R, double>)
    return JavaKind::Double;
  else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, std::optional<std::string>>)
    return JavaKind::String;
  else
    return JavaKind::Object;
}
// A Java result as R; a null text reads as none (optional) or as the empty text.
template <class R>
R As(JavaValue v) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
  } else if constexpr (std::is_same_v<R, std::string>) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
  } else if constexpr (std::is_same_v<R, JavaObjectRef>) {
    if (auto* o = std::get_if<JavaObjectRef>(&v)) return *o;
    return {};
  } else {
    if (auto* x = std::get_if<R>(&v)) return *x;
    throw JavaException(std::string("NullPointerException: the result is not a ") + JavaKindName(KindOf<R>()));
  }
}
}  // namespace detail

// A Java object (the engine's AndroidJavaObject): calls go to its runtime.
class AndroidJavaObject {
 public:
  AndroidJavaObject() = default;
  explicit AndroidJavaObject(JavaObjectRef handle) : handle_(std::move(handle)) {}
  // A new instance of `className` in the current runtime.
  AndroidJavaObject(const std::string& className, const JavaArgs& args);
  explicit operator bool() const { return static_cast<bool>(handle_); }
  const JavaObjectRef& handle() const { return handle_; }

  // Calls `method` with the boxed arguments; R is void, bool, int32_t, double, std::string,
  // std::optional<std::string> or JavaObjectRef. A null object raises JavaException.
  template <class R = void>
  R Call(const std::string& method, const JavaArgs& args = {}) const {
    if (!handle_) throw JavaException("NullPointerException: call of " + method + " on a null object");
    return detail::As<R>(handle_->runtime().Call(*handle_, method, args, detail::KindOf<R>()));
  }
  // The object's field (R as for Call, not void).
  template <class R>
  R Get(const std::string& field) const {
    if (!handle_) throw JavaException("NullPointerException: field " + field + " of a null object");
    return detail::As<R>(handle_->runtime().GetField(*handle_, field, detail::KindOf<R>()));
  }

 private:
  JavaObjectRef handle_;
};

// A Java class by name (the engine's AndroidJavaClass).
class AndroidJavaClass {
 public:
  explicit AndroidJavaClass(std::string className);
  const std::string& className() const { return className_; }

  template <class R>
  R GetStatic(const std::string& field) const {
    return detail::As<R>(runtime_->GetStatic(className_, field, detail::KindOf<R>()));
  }
  AndroidJavaObject GetStaticObject(const std::string& field) const {
    return AndroidJavaObject(GetStatic<JavaObjectRef>(field));
  }
  template <class R = void>
  R CallStatic(const std::string& method, const JavaArgs& args = {}) const {
    return detail::As<R>(runtime_->CallStatic(className_, method, args, detail::KindOf<R>()));
  }

 private:
  std::string className_;
  std::shared_ptr<JavaRuntime> runtime_;
};

// The engine's Android player class, whose static field "currentActivity" is the app's activity.
inline constexpr const char* kPlayerClass = "com.halvorn.engine.HalvornPlayerActivity";

}  // namespace Android
