#pragma once
// Engine-internal: keeps components' steps in line with their objects' state, runs destruction,
// and holds the lists the frame driver steps through. Framework code uses GameObject, Component and
// Object instead.
//
// Memory of destroyed objects is kept while any Scope is open (the frame driver holds one for the
// whole frame; every call that may run component steps opens one), so a step that destroys
// something never leaves a dangling pointer in a list being walked; it is freed when the outermost
// Scope closes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Engine {

class Lifecycle {
 public:
  static constexpr int kFrameStepCount = 4;  // the bits of Component::FrameStep

  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Recomputes the object's activeInHierarchy and, when it changed, brings its components and its
  // subtree in line (Awake, OnEnable, OnDisable, routines stopped).
  static void Refresh(GameObject& go);
  // Brings one component in line with its object and its enabled switch.
  static void Sync(Component& c);

  static void DestroyObjectNow(GameObject& go);
  static void DestroyComponentNow(Component& c);
  static void ScheduleDestroy(Object* obj, float delay);
  // The frame's destroy step: every scheduled destroy that is due, including those scheduled by it.
  static void RunPendingDestroys();
  // Start for every live component that has not started.
  static void RunStarts();
  // Enabled and active now (false from the moment it is disabled, deactivated or destroyed).
  static bool IsLive(const Component& c) { return c.live_; }
  static bool HasStarted(const Component& c) { return c.started_; }
  // Whether the component takes part in the per-frame step (a Component::FrameStep bit).
  static bool TakesStep(const Component& c, uint8_t step) { return c.frameSteps_ & step; }
  // The live (enabled, active) components in execution order, as they are now: all of them, or
  // those that take part in the per-frame step.
  static std::vector<Component*> LiveSnapshot();
  static std::vector<Component*> LiveSnapshot(uint8_t step);
  // Runs one step of a component, logging what it throws.
  template <class F>
  static void Call(Component& c, const char* step, F&& f) {
    StepScope running(c, step);
    try {
      f();
    } catch (const std::exception& e) {
      LogException(c, step, e.what());
    } catch (...) {
      LogException(c, step, "unknown exception");
    }
  }
  static void LogException(const Component& c, const char* step, const char* what);
  // The component step running now, as "Type.Step of 'object'"; empty outside any step.
  static std::string CurrentStep();
  // The live lists keep execution order; a component whose order or steps change is moved.
  static void Unlist(Component& c);
  static void List(Component& c);

  static Ref<GameObject> Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays);

  // Destroys every object (DontDestroyOnLoad ones too) and drops scheduled destroys.
  static void Clear();

 private:
  // The step that Call runs, so code it reaches can say where it was called from.
  struct RunningStep {
    const Component* component;
    const char* name;
  };
  static inline RunningStep current_{nullptr, nullptr};
  class StepScope {
   public:
    StepScope(const Component& c, const char* step) : saved_(current_) { current_ = {&c, step}; }
    ~StepScope() { current_ = saved_; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

   private:
    RunningStep saved_;
  };
  static std::string Describe(const Component& c, const char* step);

  // Copies `src` (fields, components, subtree) into `dst`, which lies under a detached root.
  static void CopyTree(const GameObject& src, GameObject& dst);
};

}  // namespace Engine
