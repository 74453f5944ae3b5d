#pragma once
// Exposes its object's camera depth as a plain property (for animation).
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"

class CameraPropertyInspect : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> cam;
  float depth() const { return cam ? cam->depth : 0.f; }
  void SetDepth(float value) {
    if (cam) cam->depth = value;
  }

 protected:
  void Awake() override { cam = GetComponent<Engine::Camera>(); }
};
