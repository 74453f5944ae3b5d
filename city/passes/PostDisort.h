#pragma once
// A switchable full-screen distortion over the image of the camera that draws exactly the
// "puzzle" layer, through the material of the shader "Shader Graphs/PostDisort" (found when the
// feature is created; without it the pass does nothing). Play and Stop switch it; the copy of the
// camera's image it distorts from is made on first use and kept. Main thread only.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/engine/Vector3.h"
#include "platform/render/RenderPipeline.h"

class PostDisort : public Engine::RenderFeature {
 public:
  static constexpr const char* kShaderName = "Shader Graphs/PostDisort";
  static constexpr const char* kSourceTextureProperty = "Texture2D_880a89a351c9471ca5333255387842f5";
  static constexpr const char* kBlastPositionProperty = "Vector2_bf5a27e4a035438ca6503316ed1a6ede";

  static bool rendering;
  static std::shared_ptr<Engine::Material> dismat;
  static Engine::Vector3 blast_pos;

  static void Play() { rendering = true; }
  static void Stop() { rendering = false; }
  // Whether the camera's culling mask is the "puzzle" layer alone.
  static bool DrawsPuzzleOnly(const Engine::Camera& camera);
  // The blast position in 0..1 screen coordinates of the camera (x, y; z and w 0).
  static Engine::Vector4 BlastScreenPosition(const Engine::Camera& camera);

  class CustomRenderPass : public Engine::RenderPass {
   public:
    std::shared_ptr<Engine::RenderTexture> rt;

    void OnCameraSetup(Engine::CommandList& cmd, Engine::RenderingData& data) override;
    void Execute(Engine::RenderingData& data) override;
  };

  std::unique_ptr<CustomRenderPass> m_ScriptablePass;

  void Create() override;
  void AddRenderPasses(Engine::RenderingData& data) override;
};
