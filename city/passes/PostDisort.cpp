/*
 * Create builds the pass and the material, and AddRenderPasses then queues the pass for whatever
 * camera is being rendered. The camera test therefore sits in the pass, where OnCameraSetup
 * allocates the copy and Execute fills it and draws the distorted image back. Both read the static
 * switch, so Play and Stop take effect without touching the queue.
 */
#include "city/passes/PostDisort.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Shader.h"
#include "platform/render/CameraRenderData.h"

bool PostDisort::rendering = false;
std::shared_ptr<Engine::Material> PostDisort::dismat;
Engine::Vector3 PostDisort::blast_pos{0.f, 0.f, 0.f};

void PostDisort::Create() {
  m_ScriptablePass = std::make_unique<CustomRenderPass>();
  m_ScriptablePass->renderPassEvent = Engine::RenderPassEvent::AfterRenderingPostProcessing;
  if (Engine::Shader::Find(kShaderName)) dismat = std::make_shared<Engine::Material>(kShaderName);
}

void PostDisort::AddRenderPasses(Engine::RenderingData&) {
  if (m_ScriptablePass) Engine::RenderPipeline::EnqueuePass(m_ScriptablePass.get());
}

bool PostDisort::DrawsPuzzleOnly(const Engine::Camera& camera) {
  const int puzzle = Engine::LayerMask::NameToLayer("puzzle");
  auto* settings = camera.gameObject() ? camera.gameObject()->GetComponent<Engine::CameraRenderData>() : nullptr;
  // Equality rather than a bit test: with the layer at 3 the mask must be 8, and 9 fails. The sign
  // check comes first because a shift by a negative count is undefined.
  return puzzle >= 0 && settings && settings->cullingMask == (1 << puzzle);
}

Engine::Vector4 PostDisort::BlastScreenPosition(const Engine::Camera& camera) {
  const Engine::Matrix4x4 m = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const Engine::Vector3 p = m.MultiplyPoint(blast_pos);
  // Maps -1..1 to 0..1, so -1 gives 0 and 0 gives 0.5.
  return {p.x * 0.5f + 0.5f, p.y * 0.5f + 0.5f, 0.f, 0.f};
}

void PostDisort::CustomRenderPass::OnCameraSetup(Engine::CommandList&, Engine::RenderingData& data) {
  if (!rendering || rt || !data.camera || !DrawsPuzzleOnly(*data.camera)) return;
  const Engine::RenderTextureDescriptor& d = data.cameraTargetDescriptor;
  rt = std::make_shared<Engine::RenderTexture>(d.width, d.height, d.depthBufferBits, d.colorFormat);
}

void PostDisort::CustomRenderPass::Execute(Engine::RenderingData& data) {
  if (!rendering || !dismat || !rt || !data.camera || !DrawsPuzzleOnly(*data.camera)) return;
  Engine::CommandList& cmd = Engine::RenderPipeline::GetCommandList("PostDisort");
  const Engine::CommandList::Target color{data.colorTarget};
  // The second blit has the same source and target, so the material samples this copy instead of
  // the image being overwritten.
  cmd.Blit(color, {rt});
  dismat->SetTexture(kSourceTextureProperty, rt);
  dismat->SetVector(kBlastPositionProperty, BlastScreenPosition(*data.camera));
  cmd.Blit(color, color, dismat);
  Engine::RenderPipeline::ExecuteCommandList(cmd);
  Engine::RenderPipeline::ReleaseCommandList(cmd);
}
