#pragma once
// Holds an engine object (a template instance: an animation, particles) inside the UI tree,
// through a graph's SetNativeObject.
#include "platform/engine/GameObject.h"

namespace UIPackage {

class GoWrapper {
 public:
  GoWrapper() = default;
  explicit GoWrapper(Engine::Ref<Engine::GameObject> go) : wrapTarget_(std::move(go)) {}
  const Engine::Ref<Engine::GameObject>& wrapTarget() const { return wrapTarget_; }
  void SetWrapTarget(Engine::Ref<Engine::GameObject> go) { wrapTarget_ = std::move(go); }

 private:
  Engine::Ref<Engine::GameObject> wrapTarget_;
};

}  // namespace UIPackage
