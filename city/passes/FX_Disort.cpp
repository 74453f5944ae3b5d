/*
 * Links two cameras through state kept in one render pass. OnCameraSetup remembers the puzzle
 * camera when it comes by, and Execute, acting only for the distortion camera, matches that
 * camera's target and zoom to it and publishes the image. Until a puzzle camera has been seen,
 * Execute does nothing. Dispose undoes what the pass created.
 */
#include "city/passes/FX_Disort.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/render/ShaderGlobals.h"

void FX_Disort::Create() {
  m_ScriptablePass = std::make_unique<CustomRenderPass>();
  m_ScriptablePass->renderPassEvent = Engine::RenderPassEvent::AfterRenderingTransparents;
}

void FX_Disort::AddRenderPasses(Engine::RenderingData&) {
  // The queue gets a plain pointer; the feature keeps ownership, so the pass must outlive the
  // frame's rendering.
  if (m_ScriptablePass) Engine::RenderPipeline::EnqueuePass(m_ScriptablePass.get());
}

void FX_Disort::Dispose() {
  if (m_ScriptablePass) m_ScriptablePass->ReleaseTarget();
}

bool FX_Disort::CustomRenderPass::IsPuzzleCamera(const Engine::Camera& camera) {
  const int puzzle = Engine::LayerMask::NameToLayer("puzzle");
  const int fx = Engine::LayerMask::NameToLayer("TransparentFX");
  Engine::GameObject* go = camera.gameObject();
  // A layer name that does not exist gives a negative number, which must be ruled out before it is
  // used as a shift count below.
  if (puzzle < 0 || fx < 0 || !go || go->layer != puzzle) return false;
  auto* settings = go->GetComponent<Engine::CameraRenderData>();
  return settings && (settings->cullingMask & (1 << puzzle)) && (settings->cullingMask & (1 << fx));
}

void FX_Disort::CustomRenderPass::OnCameraSetup(Engine::CommandList&, Engine::RenderingData& data) {
  // The first match is kept while it lives, so later qualifying cameras are ignored.
  if (puzzle_camera || !data.camera || !IsPuzzleCamera(*data.camera)) return;
  puzzle_camera = data.camera;
  // Taken once, with the camera; Execute uses its depth and colour format but reads the size
  // afresh.
  rtd = data.cameraTargetDescriptor;
}

void FX_Disort::CustomRenderPass::Execute(Engine::RenderingData& data) {
  if (!puzzle_camera || !data.camera || !data.camera->gameObject() ||
      data.camera->gameObject()->name != kDistortionCameraName)
    return;
  auto* dis = data.camera->gameObject()->GetComponent<Engine::CameraRenderData>();
  if (!dis || !dis->targetTexture) throw std::runtime_error(std::string(kDistortionCameraName) + " has no target texture");
  auto* puzzle = puzzle_camera->gameObject()->GetComponent<Engine::CameraRenderData>();
  // The render data's size is preferred, with the camera's own as fallback when that component is
  // absent.
  const int w = puzzle ? puzzle->pixelWidth() : puzzle_camera->pixelWidth();
  const int h = puzzle ? puzzle->pixelHeight() : puzzle_camera->pixelHeight();
  // Compared on each run but rebuilt only on a difference, so a steady screen size costs no
  // allocation.
  if (dis->pixelWidth() != w || dis->pixelHeight() != h) {
    dis->targetTexture->Release();
    // The description of the puzzle camera's target, at its size now: the screen may have changed.
    auto target = std::make_shared<Engine::RenderTexture>(w, h, rtd.depthBufferBits, rtd.colorFormat);
    dis->targetTexture = target;
    target->Create();
    // Remembers the new target and its holder, so that ReleaseTarget can tell this texture from
    // one assigned elsewhere.
    made_ = target;
    madeFor_ = dis;
  }
  data.camera->orthographicSize = puzzle_camera->orthographicSize;
  // Published on each run, not just after a rebuild, so the global also recovers if something else
  // has replaced it.
  Engine::ShaderGlobals::SetGlobalTexture(kGrabTextureName, dis->targetTexture);
}

void FX_Disort::CustomRenderPass::ReleaseTarget() {
  if (!made_) return;
  made_->Release();
  // The camera and the global are cleared only if they still hold this very texture; one set by
  // other code since then stays in place.
  if (madeFor_ && madeFor_->targetTexture == made_) madeFor_->targetTexture = nullptr;
  if (Engine::ShaderGlobals::GetGlobalTexture(kGrabTextureName) == made_)
    Engine::ShaderGlobals::SetGlobalTexture(kGrabTextureName, nullptr);
  made_.reset();
  madeFor_ = nullptr;
}
