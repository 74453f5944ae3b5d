#pragma once
// Builds the fog mask's quad meshes on the layer "BeautyGirl", one mask object per request, each
// fading its red channel in over one real-time second, and keeps the mask camera "TestCamera" on
// while fades run (off two frames after the last ends). A request whose total quad area is
// smaller than the previous one's first removes every earlier mask object. Main thread only.
#include <cstdint>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/render/MeshRenderer.h"

namespace Halvorn::City {

class GenFogMask : public Engine::Component {
 public:
  using Quad = std::vector<Engine::Vector3>;
  static constexpr const char* kMaskCameraName = "TestCamera";
  static constexpr const char* kMaskLayer = "BeautyGirl";
  static constexpr const char* kFogPlaneName = "FogPlane";
  static constexpr float kFadeSeconds = 1.f;

  static inline bool UrpBlurCity = false;
  // Kept for Lua, which reads and writes it; nothing here uses it.
  static inline int32_t fade_ref = 0;

  std::vector<Engine::Vector3> all_vecs;
  std::vector<int32_t> all_indexs;
  int32_t tri_index = 0;
  std::vector<Engine::Ref<Engine::GameObject>> maskObjList;
  float pre_size = 0.f;
  Engine::Ref<Engine::Camera> render_camera;
  int32_t quad_ref = 0;

  // Throws std::invalid_argument for a quad of fewer than four points or a missing mask camera,
  // its FogCameraParams or its quad template; nothing changes then.
  void GenFogMaskFunc(const std::vector<Quad>& vecs, bool isfull);
  Engine::Routine FullFog(bool isfull);
  Engine::Routine RenderFrame(Engine::Ref<Engine::MeshRenderer> mr);
  static float ComputeQuadSize(const Quad& quad_vecs);
  void ClearFogMask() {}

  // Finds the mask camera again; Lua may call it.
  void Start() override { FindMaskCamera(); }

 protected:
  void Awake() override { FindMaskCamera(); }
  // Stopped fades end at full red and no longer count; the mask camera goes off with them.
  void OnDisable() override;

 private:
  void FindMaskCamera();
  void SetMaskCamera(bool on);
};

}  // namespace Halvorn::City
