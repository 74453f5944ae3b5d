/*
 * Holds the rendering steps shared by the quad components: build a mesh, make a material if the
 * renderer lacks one, write textures into it, and take both off again at the end. The mesh and
 * material made here are kept in _mesh and _material, and comparing those with what the renderer
 * and filter hold tells owned resources from foreign ones. Derived classes call BuildMesh and
 * EnsureMaterial while waking and DestroyOwned when destroyed.
 */
#include "media/video/VideoPlayerShowBase.h"

#include "media/video/VideoPlayerHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Shader.h"

const std::string& VideoPlayerShowBase::MaterialName(VideoPlayerMaterialType type) {
  static const std::string names[] = {
      "tavelo/VideoPlayerShader_GreenBackground", "tavelo/VideoPlayerShaderNoBackground", "",
      "tavelo/VideoPlayerShader_Green1Background", "tavelo/VideoPlayerShader_PurpleBackground",
      "tavelo/VideoPlayerShader_BlackBackground"};
  static const std::string none;
  // The enum value is the array index, so the order of names must follow the enum. A negative
  // value becomes a huge size_t and fails the range check like a too large one, giving the empty
  // name.
  const auto i = static_cast<size_t>(type);
  return i < std::size(names) ? names[i] : none;
}

Engine::MeshRenderer* VideoPlayerShowBase::Renderer() { return GetComponent<Engine::MeshRenderer>(); }
Engine::MeshFilter* VideoPlayerShowBase::Filter() { return GetComponent<Engine::MeshFilter>(); }

void VideoPlayerShowBase::BuildMesh(Engine::Vector2 size) {
  _mesh = VideoPlayerHelper::CreateMesh(size, Center);
  if (Engine::MeshFilter* filter = Filter()) filter->mesh = _mesh;
}

void VideoPlayerShowBase::EnsureMaterial(const std::string& shaderName, const std::string& who) {
  Engine::MeshRenderer* renderer = Renderer();
  // A material already on the renderer is left alone and _material stays empty, so DestroyOwned
  // will not remove it.
  if (!renderer || renderer->sharedMaterial) return;
  std::string name = shaderName;
  if (name.empty()) {
    Engine::EngineLog::LogWarning(who + ": no material on the renderer, using " + kDefaultShader);
    name = kDefaultShader;
  }
  if (!Engine::Shader::Find(name)) {
    Engine::EngineLog::LogError(who + ": Shader not found: " + name);
    return;
  }
  _material = std::make_shared<Engine::Material>(name);
  renderer->sharedMaterial = _material;
}

void VideoPlayerShowBase::ShowTexture(std::shared_ptr<Engine::Texture> texture) {
  Engine::MeshRenderer* renderer = Renderer();
  if (!renderer) return;
  // This writes to whatever material the renderer holds now, owned or not, so a material swapped
  // in later receives the next frame too.
  if (auto material = renderer->sharedMaterial) material->SetTexture("_MainTex", std::move(texture));
}

void VideoPlayerShowBase::ShowFirstFrameIfAvailable() {
  if (!Renderer()) return;
  ShowTexture(firstFrameTexture ? firstFrameTexture : VideoPlayerHelper::ClearTexture());
}

void VideoPlayerShowBase::DestroyOwned() {
  // Only a material that is still the owned one is taken off; one assigned by someone else in the
  // meantime stays. The mesh below follows the same rule.
  if (Engine::MeshRenderer* renderer = Renderer(); renderer && renderer->sharedMaterial == _material)
    renderer->sharedMaterial.reset();
  if (Engine::MeshFilter* filter = Filter(); filter && filter->mesh == _mesh) filter->mesh.reset();
  _material.reset();
  _mesh.reset();
}
