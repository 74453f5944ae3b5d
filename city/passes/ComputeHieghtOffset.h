#pragma once
// Each frame, hands the shadow camera depth_camera's matrices and target to every material of
// the skinned mesh renderer on its object: "vp_matrix" (the graphics-API projection times the
// world-to-camera matrix), "v_matrix" (world-to-camera) and "_ShadowTex". Without the renderer
// or the camera the frame's step fails. Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"

class ComputeHieghtOffset : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> depth_camera;

 protected:
  void Update() override;
};
