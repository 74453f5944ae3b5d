#include "city/passes/ShadowRT.h"

#include <memory>
#include <stdexcept>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/render/CameraRenderData.h"

void ShadowRT::Start() {
  if (!GetComponent<Engine::Camera>()) throw std::runtime_error("ShadowRT needs a camera on its object");
  // The camera's target lives in its render settings; a camera without them gets them now.
  auto* settings = GetComponent<Engine::CameraRenderData>();
  if (!settings) settings = gameObject()->AddComponent<Engine::CameraRenderData>().Get();
  auto target = std::make_shared<Engine::RenderTexture>(kSize, kSize, 0);
  settings->targetTexture = target;
  target->filterMode = Engine::FilterMode::Trilinear;
  target->Create();
}
