/*
 * Chooses a blur by camera name and runs it with two temporary targets. AddRenderPasses calls
 * Setup, which sets passMode and decides whether the pass is queued; OnCameraSetup then allocates
 * the temporaries, Execute draws with them and OnCameraCleanup returns them. passMode carries the
 * choice through these steps, so it must not change between them. The camera settings are looked
 * up by object name and kept for later frames.
 */
#include "city/passes/FogPass.h"

#include <algorithm>

#include "city/masks/GenFogMask.h"

namespace Halvorn::City {

const int FogPass::CustomRenderPass::TempRtAId = Engine::RenderPipeline::PropertyToID("_FogPassTempA");
const int FogPass::CustomRenderPass::TempRtBId = Engine::RenderPipeline::PropertyToID("_FogPassTempB");

void FogPass::Create() {
  m_ScriptablePass = std::make_unique<CustomRenderPass>();
  m_ScriptablePass->renderPassEvent = Engine::RenderPassEvent::AfterRenderingTransparents;
}

void FogPass::AddRenderPasses(Engine::RenderingData& data) {
  // Setup runs for each camera and its result decides the queueing, so cameras without fog work
  // add no pass.
  if (m_ScriptablePass && m_ScriptablePass->Setup(data.camera)) Engine::RenderPipeline::EnqueuePass(m_ScriptablePass.get());
}

// Looks the settings up only while none are held, and fails quietly so that a later frame can try
// again once the mask camera exists.
bool FogPass::CustomRenderPass::EnsureFogParams() {
  if (fog_params) return true;
  Engine::GameObject* cam = Engine::GameObject::Find(GenFogMask::kMaskCameraName);
  if (!cam) return false;
  fog_params = cam->GetComponent<FogCameraParams>();
  // The mask is bound to fog_mat at lookup, not on each frame; the blits later change the contents
  // of the same texture.
  if (fog_params && fog_params->fog_mat && fog_params->fog_mask) fog_params->fog_mat->SetTexture("_fogMask", fog_params->fog_mask);
  return static_cast<bool>(fog_params);
}

bool FogPass::CustomRenderPass::Setup(Engine::Camera* camera) {
  // Cleared first, so a camera that does not qualify cannot inherit the mode of the one before.
  passMode = PassMode::None;
  if (!camera || !EnsureFogParams()) return false;
  const std::string& name = camera->gameObject()->name;
  if (name == GenFogMask::kMaskCameraName) {
    passMode = PassMode::TestCameraMask;
    return fog_params->blur_mat && fog_params->fog_mask;
  }
  if ((name == "CityCamera" || name == "Stage Camera") && GenFogMask::UrpBlurCity) {
    passMode = PassMode::CityBlur;
    return static_cast<bool>(fog_params->blur_mat);
  }
  return false;
}

void FogPass::CustomRenderPass::OnCameraSetup(Engine::CommandList&, Engine::RenderingData& data) {
  if (passMode == PassMode::None || !fog_params) return;
  Engine::RenderTextureDescriptor desc = data.cameraTargetDescriptor;
  // The temporaries are only blitted to and from, so they need neither multisampling nor depth.
  desc.msaaSamples = 1;
  desc.depthBufferBits = 0;
  // The mask with 31 keeps the shift count within the width of an int. A downSample of 2 turns
  // 1920 x 1080 into 480 x 270.
  const int shift = passMode == PassMode::CityBlur ? 1 : (fog_params->downSample & 31);
  // A large shift would reach 0, and a target needs at least one pixel each way.
  desc.width = std::max(desc.width >> shift, 1);
  desc.height = std::max(desc.height >> shift, 1);
  Engine::RenderPipeline::GetTemporary(TempRtAId, desc, Engine::FilterMode::Bilinear);
  Engine::RenderPipeline::GetTemporary(TempRtBId, desc, Engine::FilterMode::Bilinear);
}

void FogPass::CustomRenderPass::Execute(Engine::RenderingData& data) {
  if (passMode == PassMode::None || !fog_params) return;
  Engine::CommandList& cmd = Engine::RenderPipeline::GetCommandList("FogPass");
  const Engine::CommandList::Target c{data.colorTarget}, a{nullptr, TempRtAId}, b{nullptr, TempRtBId};
  FogCameraParams& p = *fog_params;
  if (passMode == PassMode::TestCameraMask) {
    p.blur_mat->SetFloat("_BlurRadius", p.blur_radius);
    // With a target_mask the image is first kept there unblurred, and the reduced copy is taken
    // from it; otherwise it comes straight from the camera.
    if (p.target_mask) {
      cmd.Blit(c, {p.target_mask});
      cmd.Blit({p.target_mask}, a);
    } else {
      cmd.Blit(c, a);
    }
    // Each round goes from a to b and back, since a target cannot be read while it is written. The
    // result is thus in a after any number of rounds, including none.
    for (int i = 0; i < p.blur_iteration; ++i) {
      cmd.Blit(a, b, p.blur_mat);
      cmd.Blit(b, a, p.blur_mat);
    }
    cmd.Blit(a, {p.fog_mask});
  } else {
    // Both modes use the same blur_mat, so each sets its own radius before drawing.
    p.blur_mat->SetFloat("_BlurRadius", kCityBlurRadius);
    // The copies into and out of the temporaries blur as well: with 3 rounds that makes 1 + 6 + 1
    // = 8 blurred blits.
    cmd.Blit(c, a, p.blur_mat);
    for (int i = 0; i < kCityBlurRounds; ++i) {
      cmd.Blit(a, b, p.blur_mat);
      cmd.Blit(b, a, p.blur_mat);
    }
    cmd.Blit(a, c, p.blur_mat);
  }
  // The list is executed before it is handed back, as its recorded commands are needed until then.
  Engine::RenderPipeline::ExecuteCommandList(cmd);
  Engine::RenderPipeline::ReleaseCommandList(cmd);
}

void FogPass::CustomRenderPass::OnCameraCleanup(Engine::CommandList* cmd) {
  if (!cmd || passMode == PassMode::None) return;
  Engine::RenderPipeline::ReleaseTemporary(TempRtAId);
  Engine::RenderPipeline::ReleaseTemporary(TempRtBId);
  // Marks the temporaries as returned, so a second cleanup does not release them again.
  passMode = PassMode::None;
}

}  // namespace Halvorn::City
