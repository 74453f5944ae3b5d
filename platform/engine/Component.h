#pragma once
// Base of every component a scene object carries (the engine's scripted-behaviour base).
//
// The engine calls the virtual steps below; a component overrides the ones it needs:
//   Awake      once, when its object is first active in the hierarchy (inside AddComponent or
//              Instantiate when it already is), even if the component is disabled
//   OnEnable   after Awake, and each time it becomes enabled while its object is active
//   Start      once, before its first Update (for components made during a frame: before their
//              first Update, which may be the next frame's)
//   FixedUpdate / Update / LateUpdate / OnGUI   each frame, in the frame driver's order, while
//              enabled and active, after Start
//   OnDisable  when it stops being enabled and active (also before OnDestroy)
//   OnDestroy  when destroyed, if it was ever awake
//   OnApplicationFocus / OnApplicationPause   on every enabled, active component
//   OnTransformChildrenChanged   on the components of an object that gains or loses a child
// An exception thrown by a step is logged to the engine log (type Exception); the frame goes on.
// The frame passes visit a component only for the per-frame steps its type overrides (see
// FrameSteps), so components without per-frame work cost the frame nothing.
//
// Components belong to their scene object; everything else holds Ref<T>. Main thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace Engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  // The per-frame steps, as bits of a component's step set.
  enum FrameStep : uint8_t {
    kFixedUpdateStep = 1 << 0,
    kUpdateStep = 1 << 1,
    kLateUpdateStep = 1 << 2,
    kOnGUIStep = 1 << 3,
    kAllFrameSteps = kFixedUpdateStep | kUpdateStep | kLateUpdateStep | kOnGUIStep,
  };

  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  // The enabled switch; switching it calls OnEnable / OnDisable when the object is active.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, its object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;

  // Lower runs first in every per-frame step; equal orders run in creation order. Default 0. A type
  // sets its own order by calling SetExecutionOrder in its constructor.
  int executionOrder() const { return executionOrder_; }
  void SetExecutionOrder(int order);

  // The name this component's type is registered under (ComponentRegistry), or its class name.
  std::string TypeName() const;

  // Shortcuts to the object's components.
  template <class T>
  T* GetComponent() const;

  // Stepped routines. A routine runs at once up to its first yield, then resumes in the frame's
  // routine step (end-of-frame waits after LateUpdate). It belongs to this component: it stops with
  // StopCoroutine / StopAllCoroutines, when the object is deactivated and when the component is
  // destroyed. Starting one on an inactive object logs an error and returns an empty handle.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);
  void StopAllCoroutines();

  // Timed calls by name. A component registers the methods it may be asked to run; Invoke runs
  // one `delay` scaled seconds later (never within the frame that asked, so 0 means next frame),
  // from the frame's timed-call step. They run while the component exists (enabled or not) and
  // end when it is destroyed. An unregistered name logs an error and schedules nothing.
  void RegisterInvokable(const std::string& name, std::function<void()> method);
  void Invoke(const std::string& name, float delay);
  // First run after `time`, then every `repeatRate` seconds (at most once per frame).
  void InvokeRepeating(const std::string& name, float time, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& name) const;

 protected:
  // The per-frame steps the frame passes call on this component: those its type overrides unless
  // it says otherwise here (a type whose steps do nothing for a while leaves them out). Effective
  // at once: a step left out is not called from then on, not even later in a running pass.
  void SetFrameSteps(uint8_t steps);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  // A child was added to or taken from this component's object.
  virtual void OnTransformChildrenChanged() {}

 private:
  friend class GameObject;
  friend struct FrameStepsOf;
  friend class Transform;
  friend class Lifecycle;
  friend class FrameDriver;
  friend class TimedCalls;

  const std::function<void()>* FindInvokable(const std::string& name) const;
  void Schedule(const std::string& name, float delay, float repeatRate);
  void MarkComponentDestroyed() { MarkDestroyed(); }

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool isBehaviour_ = true;  // false for Transform: no steps
  bool awake_ = false;
  bool live_ = false;        // OnEnable delivered, OnDisable not yet
  bool started_ = false;
  bool destroying_ = false;
  int executionOrder_ = 0;
  uint8_t frameSteps_ = kAllFrameSteps;
  std::map<std::string, std::function<void()>> invokables_;
};

// The per-frame steps type T overrides. As a friend of Component it may name Component's own
// protected steps through T: &T::Update is then Component's member exactly when T does not
// override Update (an override has T's type, or is not accessible from here). Anything else
// counts as overriding, so a step is never left out by mistake.
struct FrameStepsOf {
  template <class T>
  static constexpr uint8_t Get() {
    using Step = void (Component::*)();
    uint8_t steps = 0;
    if (!requires { { &T::FixedUpdate } -> std::same_as<Step>; }) steps |= Component::kFixedUpdateStep;
    if (!requires { { &T::Update } -> std::same_as<Step>; }) steps |= Component::kUpdateStep;
    if (!requires { { &T::LateUpdate } -> std::same_as<Step>; }) steps |= Component::kLateUpdateStep;
    if (!requires { { &T::OnGUI } -> std::same_as<Step>; }) steps |= Component::kOnGUIStep;
    return steps;
  }
  // Narrows a new component of type T to the steps T overrides (its constructor may have left out
  // more). For everything that makes components: AddComponent and the registry by name.
  template <class T>
  static void Narrow(T& component) {
    component.frameSteps_ &= Get<T>();
  }
};

}  // namespace Engine

// Component templates need GameObject; it defines them.
#include "platform/engine/GameObject.h"
