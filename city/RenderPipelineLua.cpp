// Lua surface of the CPU render stand-in as the map masks use it: camera render settings, frame
// rendering, the fog pass, materials by shader name, and textures written as PNG files into the
// document folder (so a person can look at a mask).
#include <filesystem>

#include "city/CityLua.h"
#include "city/FogPass.h"
#include "core/AtomicFile.h"
#include "core/SafePath.h"
#include "platform/engine/Application.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Class.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/RenderPipeline.h"

namespace Halvorn::City {

namespace {

// The path written, or none when the name leaves the document folder or the texture is empty.
std::optional<std::string> WritePNG(const std::shared_ptr<Engine::Texture>& texture, const std::string& name) {
  std::string png;
  if (auto rt = std::dynamic_pointer_cast<Engine::RenderTexture>(texture)) png = rt->EncodeToPNG();
  if (auto t2 = std::dynamic_pointer_cast<Engine::Texture2D>(texture)) png = t2->EncodeToPNG();
  auto path = SafePath::Join(Engine::Application::persistentDataPath, name);
  if (png.empty() || !path) return std::nullopt;
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path());
  AtomicFile file(*path);
  file.WriteAll(png);
  file.Commit();
  return path;
}

}  // namespace

void RegisterRenderPipelineLua() {
  Lua::Class<Engine::CameraRenderData>("Engine.CameraRenderData")
      .Base<Engine::Component>()
      .Field("cullingMask", &Engine::CameraRenderData::cullingMask)
      .Field("backgroundColor", &Engine::CameraRenderData::backgroundColor)
      .Field("targetTexture", &Engine::CameraRenderData::targetTexture)
      .Method("ColorTarget", &Engine::CameraRenderData::ColorTarget);

  Lua::Class<Engine::RenderPipeline>("Engine.RenderPipeline")
      .StaticMethod("RenderFrame", &Engine::RenderPipeline::RenderFrame)
      .StaticMethod("AddFogPass", [] { Engine::RenderPipeline::AddFeature(std::make_shared<FogPass>()); })
      .StaticMethod("CreateMaterial", [](const std::string& shader) { return std::make_shared<Engine::Material>(shader); })
      .StaticMethod("SetLayerName", [](int layer, const std::string& name) { Engine::LayerMask::SetLayerName(layer, name); })
      .StaticMethod("WritePNG", &WritePNG);
}

}  // namespace Halvorn::City
