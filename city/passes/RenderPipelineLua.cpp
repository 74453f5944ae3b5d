// Lua surface of the CPU render stand-in as the map masks use it: camera render settings, frame
// rendering, the render features (the fog pass, the UI depth clear, the distortion passes),
// global shader properties, materials by shader name, and textures written as PNG files into the
// document folder, with previews of the masks that a person can look at.
#include <filesystem>
#include <map>

#include "city/passes/PassesLua.h"
#include "city/passes/FX_Disort.h"
#include "city/passes/FogPass.h"
#include "city/masks/MaskPreview.h"
#include "city/passes/PostDisort.h"
#include "city/passes/StageCameraClearDepthFeature.h"
#include "core/AtomicFile.h"
#include "core/SafePath.h"
#include "platform/engine/Application.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Class.h"
#include "platform/render/CameraRenderData.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ShaderGlobals.h"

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

template <class T>
bool IsA(const std::shared_ptr<Engine::RenderFeature>& f) {
  return std::dynamic_pointer_cast<T>(f) != nullptr;
}

template <class T>
std::shared_ptr<Engine::RenderFeature> Make() {
  return std::make_shared<T>();
}

// The features Lua can add by name: the test for the type and its maker.
struct FeatureKind {
  bool (*is)(const std::shared_ptr<Engine::RenderFeature>&);
  std::shared_ptr<Engine::RenderFeature> (*make)();
};

template <class T>
constexpr FeatureKind Kind() {
  return {&IsA<T>, &Make<T>};
}

const FeatureKind* FindFeatureKind(const std::string& name) {
  static const std::map<std::string, FeatureKind> kinds = {
      {"FogPass", Kind<FogPass>()},
      {"StageCameraClearDepthFeature", Kind<StageCameraClearDepthFeature>()},
      {"FX_Disort", Kind<FX_Disort>()},
      {"PostDisort", Kind<PostDisort>()},
  };
  auto it = kinds.find(name);
  return it == kinds.end() ? nullptr : &it->second;
}

// Adds the feature once: a second call (a restarted game) finds the one there. False for an
// unknown name.
bool AddFeature(const std::string& name) {
  const FeatureKind* kind = FindFeatureKind(name);
  if (!kind) return false;
  for (const auto& f : Engine::RenderPipeline::Features())
    if (kind->is(f)) return true;
  Engine::RenderPipeline::AddFeature(kind->make());
  return true;
}

// Removes (and disposes) the feature of that name; false when there is none.
bool RemoveFeature(const std::string& name) {
  const FeatureKind* kind = FindFeatureKind(name);
  if (!kind) return false;
  for (const auto& f : Engine::RenderPipeline::Features())
    if (kind->is(f)) {
      Engine::RenderPipeline::RemoveFeature(std::shared_ptr<Engine::RenderFeature>(f));
      return true;
    }
  return false;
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
      .StaticMethod("AddFeature", &AddFeature)
      .StaticMethod("RemoveFeature", &RemoveFeature)
      .StaticMethod("CreateMaterial", [](const std::string& shader) { return std::make_shared<Engine::Material>(shader); })
      .StaticMethod("CreateRenderTexture",
                    [](int width, int height, int depth) { return std::make_shared<Engine::RenderTexture>(width, height, depth); })
      .StaticMethod("SetLayerName", [](int layer, const std::string& name) { Engine::LayerMask::SetLayerName(layer, name); })
      .StaticMethod("WritePNG", &WritePNG)
      .StaticMethod("MaskPreview", [](const std::shared_ptr<Engine::Texture>& texture) {
        return texture ? MaskPreview::Build(*texture) : nullptr;
      });

  using G = Engine::ShaderGlobals;
  Lua::Class<Engine::Shader>("Engine.Shader")
      .StaticMethod("SetGlobalTexture", &G::SetGlobalTexture)
      .StaticMethod("GetGlobalTexture", &G::GetGlobalTexture)
      .StaticMethod("SetGlobalFloat", &G::SetGlobalFloat)
      .StaticMethod("GetGlobalFloat", &G::GetGlobalFloat);

  Lua::Class<PostDisort>("PostDisort")
      .StaticMethod("Play", &PostDisort::Play)
      .StaticMethod("Stop", &PostDisort::Stop)
      .StaticField("rendering", &PostDisort::rendering)
      .StaticField("dismat", &PostDisort::dismat)
      .StaticField("blast_pos", &PostDisort::blast_pos);
}

}  // namespace Halvorn::City
