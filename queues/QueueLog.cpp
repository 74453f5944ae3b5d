/*
 * Formats trace patterns and values as text and passes the text to whichever hooks are set. Trace
 * asks the switch first, so no pattern is expanded while tracing is off, though the caller has
 * built the argument strings by then. Text for a result picks by the stored type and falls back on
 * the demangled type name, which KeyText also puts into sharing keys.
 */
#include "queues/QueueLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/engine/Object.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

void QueueLog::Trace(std::string_view pattern, std::initializer_list<std::string_view> args) {
  if (TraceOn()) BundleInfo(Format(pattern, args));
}

void QueueLog::Reset() {
  Info = Warning = Error = BundleInfo = nullptr;
  BundleInfoOn = nullptr;
}

std::string QueueLog::Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i);
      // An empty "{}" would otherwise count as all digits and print argument 0.
      if (close != std::string_view::npos && close > i + 1) {
        size_t index = 0;
        bool digits = true;
        for (size_t k = i + 1; k < close; ++k) {
          if (pattern[k] < '0' || pattern[k] > '9') digits = false;
          else index = index * 10 + static_cast<size_t>(pattern[k] - '0');
        }
        // An index past the end stays as written: "{0} {1}" with the one argument "a" gives "a
        // {1}".
        if (digits && index < args.size()) {
          out += *(args.begin() + index);
          i = close;
          continue;
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string QueueLog::Text(LoadQueuePriority priority) {
  switch (priority) {
    case LoadQueuePriority::Low: return "Low";
    case LoadQueuePriority::Normal: return "Normal";
    case LoadQueuePriority::High: return "High";
    case LoadQueuePriority::Max: return "Max";
  }
  // A number outside the enum, such as 7, prints as "7".
  return std::to_string(static_cast<int32_t>(priority));
}

namespace {
std::string ObjectText(const Engine::Object* object) {
  // The null test must come first: typeid on a dereferenced null pointer throws.
  if (!object || object->IsDestroyed()) return "null";
  return object->name + " (" + QueueLog::TypeName(typeid(*object)) + ")";
}
}  // namespace

std::string QueueLog::Text(const std::any& value) {
  if (!value.has_value()) return {};
  // any_cast matches the exact stored type, so a std::shared_ptr to a derived class prints only
  // its type name.
  if (auto* s = std::any_cast<std::string>(&value)) return *s;
  if (auto* b = std::any_cast<bool>(&value)) return Text(*b);
  if (auto* o = std::any_cast<std::shared_ptr<Engine::Object>>(&value)) return ObjectText(o->get());
  if (auto* r = std::any_cast<Engine::Ref<Engine::Object>>(&value)) return ObjectText(r->Get());
  return TypeName(value.type());
}

std::string QueueLog::TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler returns a malloc buffer, hence std::free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string QueueLog::KeyText(const std::string& path, const std::type_info& resultType) {
  return "(" + path + ", " + TypeName(resultType) + ")";
}

}  // namespace Halvorn::Framework::Utility::AsyncQueue
