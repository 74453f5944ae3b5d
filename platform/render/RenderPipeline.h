#pragma once
// The CPU render pipeline. Rendering a camera (one with CameraRenderData):
//   1. the passes of every feature are collected for this camera (RenderFeature::AddRenderPasses)
//   2. each collected pass is set up (OnCameraSetup), in the order of its event, then of adding
//   3. the target is cleared by the clear flags (Skybox, SolidColor: colour and depth; Depth: depth)
//   4. passes at events before AfterRenderingOpaques run (BeforeRenderingOpaques among them)
//   5. the mesh renderers on the camera's layers are drawn (flat colour: the material's _Color,
//      white when unset, times the vertex colour; alpha blended; no lighting), in scene order;
//      a target with a depth buffer is depth-tested (nearer or equal passes) and written
//   6. the remaining passes run by event (AfterRenderingTransparents, Before- and
//      AfterRenderingPostProcessing, AfterRendering)
//   7. each pass is cleaned up (OnCameraCleanup)
// A pass that throws is logged as the engine logs a failing component step; the others still run.
// RenderFrame renders every enabled camera of an active object by depth, then creation order.
// Temporaries live in the pipeline by property id from GetTemporary to ReleaseTemporary.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/RenderTexture.h"

namespace Engine {

enum class RenderPassEvent {
  BeforeRendering = 0,
  BeforeRenderingOpaques = 250,
  AfterRenderingOpaques = 300,
  BeforeRenderingTransparents = 450,
  AfterRenderingTransparents = 500,
  BeforeRenderingPostProcessing = 550,
  AfterRenderingPostProcessing = 600,
  AfterRendering = 1000,
};

struct RenderTextureDescriptor {
  int width = 1;
  int height = 1;
  int msaaSamples = 1;
  int depthBufferBits = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
};

// What a pass works on for the camera being rendered.
struct RenderingData {
  Camera* camera = nullptr;
  std::shared_ptr<RenderTexture> colorTarget;
  RenderTextureDescriptor cameraTargetDescriptor;
};

// Recorded work, run by ExecuteCommandList in order.
class CommandList {
 public:
  std::string name;
  // source/dest: a texture, or a temporary by property id (texture null).
  struct Target {
    std::shared_ptr<RenderTexture> texture;
    int id = -1;
  };
  void Blit(Target source, Target dest, std::shared_ptr<Material> material = nullptr);
  // Where the following clears go; until set, the target of the camera being rendered.
  void SetRenderTarget(Target target);
  // Clears the depth buffer, the colour (to `backgroundColor`), or both, of the render target.
  void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor);
  void Clear() { commands_.clear(); }
  int count() const { return static_cast<int>(commands_.size()); }

 private:
  friend class RenderPipeline;
  struct Command {
    enum class Kind { Blit, SetRenderTarget, ClearRenderTarget } kind = Kind::Blit;
    Target source, dest;
    std::shared_ptr<Material> material;
    bool clearDepth = false, clearColor = false;
    Color color;
  };
  std::vector<Command> commands_;
};

class RenderPass {
 public:
  virtual ~RenderPass() = default;
  RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingTransparents;
  virtual void OnCameraSetup(CommandList& /*cmd*/, RenderingData& /*data*/) {}
  virtual void Execute(RenderingData& data) = 0;
  virtual void OnCameraCleanup(CommandList* /*cmd*/) {}
};

class RenderFeature {
 public:
  virtual ~RenderFeature() = default;
  // Once, when the feature joins the pipeline.
  virtual void Create() {}
  // Once, when it leaves it (RemoveFeature, ClearFeatures): lets go of what it made.
  virtual void Dispose() {}
  // Per camera and frame: EnqueuePass the passes this camera gets.
  virtual void AddRenderPasses(RenderingData& data) = 0;
};

class RenderPipeline {
 public:
  // Adds a feature (Create runs now); features live until removed (Dispose runs then).
  static void AddFeature(std::shared_ptr<RenderFeature> feature);
  static void RemoveFeature(const std::shared_ptr<RenderFeature>& feature);
  static void ClearFeatures();
  static const std::vector<std::shared_ptr<RenderFeature>>& Features();
  static void EnqueuePass(RenderPass* pass);

  static void Render(Camera& camera);
  static void RenderFrame();

  // The id of a shader property name, the same for the same name.
  static int PropertyToID(const std::string& name);
  static std::shared_ptr<RenderTexture> GetTemporary(int id, const RenderTextureDescriptor& desc,
                                                     FilterMode filter = FilterMode::Bilinear);
  static void ReleaseTemporary(int id);
  static std::shared_ptr<RenderTexture> Temporary(int id);

  static CommandList& GetCommandList(const std::string& name);
  static void ReleaseCommandList(CommandList& cmd);
  static void ExecuteCommandList(CommandList& cmd);
  // Command lists handed out since start (the pool reuses returned ones).
  static int commandListsCreated();

  // Draws the mesh renderers on `cullingMask` as `camera` sees them into `target`.
  static void DrawRenderers(const Camera& camera, int cullingMask, RenderTexture& target);
};

}  // namespace Engine
