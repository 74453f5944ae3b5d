/*
 * Guards and records a component's own state, and hands the running of it to others: Lifecycle for
 * enabling and the frame lists, RoutineRunner for routines, TimedCalls for calls by name. A change
 * to order or steps takes a live component off the lists and puts it back. A named call has to be
 * registered before it can be scheduled.
 */
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/TimedCalls.h"

namespace Engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Without an object, or after destruction, only the flag changes and no step is delivered.
void Component::SetEnabled(bool value) {
  if (!isBehaviour_ || enabled_ == value) return;
  enabled_ = value;
  if (!gameObject_ || IsDestroyed()) return;
  Lifecycle::Scope scope;
  Lifecycle::Sync(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_ && !IsDestroyed();
}

// Unlisting comes before the assignment, so Lifecycle still sees the order the component was
// listed under. One that is not live is on no list and just stores the value.
void Component::SetExecutionOrder(int order) {
  if (order == executionOrder_) return;
  if (live_) Lifecycle::Unlist(*this);
  executionOrder_ = order;
  if (live_) Lifecycle::List(*this);
}

void Component::SetFrameSteps(uint8_t steps) {
  // Drops bits that name no step, so they cannot make equal sets look different.
  steps &= kAllFrameSteps;
  if (steps == frameSteps_) return;
  if (live_) Lifecycle::Unlist(*this);
  frameSteps_ = steps;
  if (live_) Lifecycle::List(*this);
}

// An unregistered type falls back to its demangled class name without the namespace:
// "Engine::CircleCollider2D" becomes "CircleCollider2D". If demangling fails, the raw type name is
// used.
std::string Component::TypeName() const {
  if (const auto* entry = ComponentRegistry::Find(std::type_index(typeid(*this)))) return entry->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : typeid(*this).name();
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

Coroutine Component::StartCoroutine(Routine routine) { return RoutineRunner::Start(*this, std::move(routine)); }

void Component::StopCoroutine(const Coroutine& routine) { RoutineRunner::Stop(*this, routine); }

void Component::StopAllCoroutines() { RoutineRunner::StopAll(*this); }

// Registering a name again replaces its function; an empty function counts as unregistered in
// FindInvokable.
void Component::RegisterInvokable(const std::string& name, std::function<void()> method) {
  invokables_[name] = std::move(method);
}

const std::function<void()>* Component::FindInvokable(const std::string& name) const {
  auto it = invokables_.find(name);
  return it == invokables_.end() || !it->second ? nullptr : &it->second;
}

// The rate of -1 marks a single run; it cannot clash with a repeating call, whose rate must be
// above 0.
void Component::Invoke(const std::string& name, float delay) { Schedule(name, delay, -1.f); }

void Component::InvokeRepeating(const std::string& name, float time, float repeatRate) {
  // Written as a negated test so that NaN is refused along with zero and negative rates.
  if (!(repeatRate > 0.f)) {
    EngineLog::LogError("InvokeRepeating " + TypeName() + "." + name + ": the repeat rate must be above 0");
    return;
  }
  Schedule(name, time, repeatRate);
}

void Component::Schedule(const std::string& name, float delay, float repeatRate) {
  // A component being destroyed takes no new calls and logs nothing, even for an unknown name.
  if (IsDestroyed() || destroying_) return;
  if (!FindInvokable(name)) {
    EngineLog::LogError("Trying to Invoke method: " + TypeName() + "." + name + " couldn't be called.");
    return;
  }
  TimedCalls::Add(*this, name, delay, repeatRate);
}

void Component::CancelInvoke() { TimedCalls::Cancel(*this); }
void Component::CancelInvoke(const std::string& name) { TimedCalls::Cancel(*this, name); }
bool Component::IsInvoking() const { return TimedCalls::Has(*this); }
bool Component::IsInvoking(const std::string& name) const { return TimedCalls::Has(*this, name); }

}  // namespace Engine
