/*
 * Implements runtime selection, handle lifetime and the fallbacks for optional runtime calls. A
 * class wrapper keeps the runtime that was current at its construction, and a handle keeps the one
 * it was given, so a later SetCurrent redirects neither. Creating an object by class name asks the
 * current runtime for a handle, and its calls then follow that handle.
 */
#include "platform/android/JavaBridge.h"

#include <cstdio>

#include "platform/android/ScriptedNativeSdk.h"

namespace Android {

namespace {
// A function-local static exists from its first use, so code running during another file's static
// initialisation can already reach it.
std::shared_ptr<JavaRuntime>& CurrentSlot() {
  static std::shared_ptr<JavaRuntime> current;
  return current;
}
}  // namespace

JavaHandle::JavaHandle(std::shared_ptr<JavaRuntime> runtime, int64_t id, std::string className)
    : runtime_(std::move(runtime)), id_(id), className_(std::move(className)) {}

// The member still owns the runtime during this call, even when this handle holds the last
// reference. The runtime must not be null, and an exception escaping Release would end the
// program.
JavaHandle::~JavaHandle() { runtime_->Release(id_); }

const char* JavaKindName(JavaKind kind) {
  switch (kind) {
    case JavaKind::Void:
      return "void";
    case JavaKind::Boolean:
      return "boolean";
    case JavaKind::Int:
      return "int";
    case JavaKind::Double:
      return "double";
    case JavaKind::String:
      return "String";
    case JavaKind::Object:
      return "Object";
  }
  return "?";
}

std::string JavaValueText(const JavaValue& value) {
  struct Text {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // Six significant digits are kept: 1.5 gives "1.5", 1234567.0 gives "1.23457e+06".
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const JavaObjectRef& o) const { return o ? "<object " + o->className() + ">" : "null"; }
  };
  return std::visit(Text{}, value);
}

std::shared_ptr<JavaRuntime> JavaRuntime::Current() {
  auto& current = CurrentSlot();
  // The default is filled in lazily, so SetCurrent(nullptr) brings the scripted SDK back on the
  // next call.
  if (!current) current = ScriptedNativeSdk::Shared();
  return current;
}

void JavaRuntime::SetCurrent(std::shared_ptr<JavaRuntime> runtime) { CurrentSlot() = std::move(runtime); }

JavaValue JavaRuntime::GetField(const JavaHandle& object, const std::string& field, JavaKind) {
  throw JavaException("NoSuchFieldError: " + object.className() + "." + field);
}

JavaObjectRef JavaRuntime::New(const std::string& className, const JavaArgs&) {
  throw JavaException("NoClassDefFoundError: " + className);
}

JavaObjectRef JavaRuntime::NewProxy(std::shared_ptr<AndroidJavaProxy> proxy) {
  throw JavaException("UnsupportedOperationException: no proxy for " + (proxy ? proxy->interfaceName() : "null"));
}

AndroidJavaObject::AndroidJavaObject(const std::string& className, const JavaArgs& args)
    : handle_(JavaRuntime::Current()->New(className, args)) {}

AndroidJavaClass::AndroidJavaClass(std::string className)
    : className_(std::move(className)), runtime_(JavaRuntime::Current()) {}

}  // namespace Android
