#pragma once
// Keeps the distortion camera "Camera_Dis" at the pixel size and zoom of the camera that draws
// the "puzzle" layer, and publishes its image as the global shader texture "urpgrabTex". The
// puzzle camera is the first camera set up whose culling mask holds "puzzle" and "TransparentFX"
// and whose object is on "puzzle"; it is held weakly (a destroyed one is looked for again).
// The distortion target follows the puzzle camera's size: re-made when that changes, released
// when the feature leaves the pipeline. Records no drawing. Main thread only.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/RenderPipeline.h"

class FX_Disort : public Engine::RenderFeature {
 public:
  static constexpr const char* kDistortionCameraName = "Camera_Dis";
  static constexpr const char* kGrabTextureName = "urpgrabTex";

  class CustomRenderPass : public Engine::RenderPass {
   public:
    Engine::Ref<Engine::Camera> puzzle_camera;
    Engine::RenderTextureDescriptor rtd;

    // Whether the camera qualifies as the puzzle camera.
    static bool IsPuzzleCamera(const Engine::Camera& camera);

    void OnCameraSetup(Engine::CommandList& cmd, Engine::RenderingData& data) override;
    void Execute(Engine::RenderingData& data) override;
    // Releases the target it made for the distortion camera and takes it off that camera.
    void ReleaseTarget();

   private:
    std::shared_ptr<Engine::RenderTexture> made_;
    Engine::Ref<Engine::CameraRenderData> madeFor_;
  };

  std::unique_ptr<CustomRenderPass> m_ScriptablePass;

  void Create() override;
  void AddRenderPasses(Engine::RenderingData& data) override;
  void Dispose() override;
};
