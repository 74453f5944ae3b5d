#pragma once
// Clears the depth buffer of the UI stage camera "Stage Camera" before it draws, so the UI never
// depth-tests against what the scene cameras left in a shared target. Colour is kept.
// Main thread only.
#include <memory>

#include "platform/render/RenderPipeline.h"

class StageCameraClearDepthFeature : public Engine::RenderFeature {
 public:
  static constexpr const char* kStageCameraName = "Stage Camera";

  class StageCameraClearDepthPass : public Engine::RenderPass {
   public:
    static constexpr const char* ProfilerTag = "ClearDepthForUI";
    void Execute(Engine::RenderingData& data) override;
  };

  std::unique_ptr<StageCameraClearDepthPass> m_StageCameraClearDepthPass;

  void Create() override;
  void AddRenderPasses(Engine::RenderingData& data) override;
};
