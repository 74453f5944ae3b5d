/*
 * Queues a depth-only clear ahead of the opaque drawing, choosing the camera by its object's name
 * at queue time so that the pass itself needs no camera test.
 */
#include "city/passes/StageCameraClearDepthFeature.h"

#include "platform/engine/GameObject.h"

void StageCameraClearDepthFeature::Create() {
  m_StageCameraClearDepthPass = std::make_unique<StageCameraClearDepthPass>();
  m_StageCameraClearDepthPass->renderPassEvent = Engine::RenderPassEvent::BeforeRenderingOpaques;
}

void StageCameraClearDepthFeature::AddRenderPasses(Engine::RenderingData& data) {
  if (m_StageCameraClearDepthPass && data.camera && data.camera->gameObject() &&
      data.camera->gameObject()->name == kStageCameraName)
    Engine::RenderPipeline::EnqueuePass(m_StageCameraClearDepthPass.get());
}

void StageCameraClearDepthFeature::StageCameraClearDepthPass::Execute(Engine::RenderingData&) {
  Engine::CommandList& cmd = Engine::RenderPipeline::GetCommandList(ProfilerTag);
  // The flags ask for depth and not colour, so the colour argument has no effect.
  cmd.ClearRenderTarget(true, false, Engine::Color(0.f, 0.f, 0.f, 0.f));
  Engine::RenderPipeline::ExecuteCommandList(cmd);
  Engine::RenderPipeline::ReleaseCommandList(cmd);
}
