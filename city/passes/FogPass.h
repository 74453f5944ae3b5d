#pragma once
// The fog pass of the render pipeline, after transparent objects. For the mask camera
// "TestCamera" it copies the camera's image, blurs it at reduced size (the downSample shift) by
// ping-pong through blur_mat, and writes the fog mask that fog_mat samples as _fogMask. For
// "CityCamera" and "Stage Camera", while GenFogMask::UrpBlurCity is set, it blurs the camera's
// own image in place at half size. Settings come from the FogCameraParams on "TestCamera".
// Main thread only.
#include <memory>

#include "city/masks/FogCameraParams.h"
#include "platform/render/RenderPipeline.h"

namespace Halvorn::City {

class FogPass : public Engine::RenderFeature {
 public:
  enum class PassMode { None = 0, TestCameraMask = 1, CityBlur = 2 };

  class CustomRenderPass : public Engine::RenderPass {
   public:
    static const int TempRtAId;
    static const int TempRtBId;
    static constexpr float kCityBlurRadius = 1.25f;
    static constexpr int kCityBlurRounds = 3;

    Engine::Ref<FogCameraParams> fog_params;
    PassMode passMode = PassMode::None;

    bool Setup(Engine::Camera* camera);
    bool EnsureFogParams();

    void OnCameraSetup(Engine::CommandList& cmd, Engine::RenderingData& data) override;
    void Execute(Engine::RenderingData& data) override;
    void OnCameraCleanup(Engine::CommandList* cmd) override;
  };

  std::unique_ptr<CustomRenderPass> m_ScriptablePass;

  void Create() override;
  void AddRenderPasses(Engine::RenderingData& data) override;
};

}  // namespace Halvorn::City
