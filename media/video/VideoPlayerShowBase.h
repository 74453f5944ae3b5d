#pragma once
// What the quad video components share: their quad's size and centre, the material they make
// when the renderer has none (owned, destroyed with them), the first-frame picture and the
// texture the renderer's material shows. Main thread only.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

enum class VideoPlayerMaterialType : int32_t {
  GreenBackground = 0,
  NoBackground = 1,
  Custom = 2,
  Green1Background = 3,
  PurpleBackground = 4,
  BlackBackground = 5,
};

class VideoPlayerShowBase : public Engine::Component {
 public:
  // The shader of each material type; empty for Custom (keep the renderer's own material).
  static const std::string& MaterialName(VideoPlayerMaterialType type);
  // The shader a member uses when its own names none and the renderer has no material.
  static inline const std::string kDefaultShader = "tavelo/VideoPlayerShader_Green1Background";

  float Scale = 1.f;
  Engine::Vector2 Center{0.5f, 0.5f};
  std::string MaterialTypeString = kDefaultShader;
  Engine::Vector2 Size{1.f, 1.f};
  std::shared_ptr<Engine::Texture> firstFrameTexture;

  // The renderer's material shows firstFrameTexture, or the transparent texture without one.
  void ShowFirstFrameIfAvailable();

 protected:
  Engine::MeshRenderer* Renderer();
  Engine::MeshFilter* Filter();
  // The quad of `size` at Center, owned.
  void BuildMesh(Engine::Vector2 size);
  // When the renderer has no material: one of `shaderName` (owned). An empty name falls back to
  // the default shader with a warning; an unknown one is logged by `who`.
  void EnsureMaterial(const std::string& shaderName, const std::string& who);
  // The renderer's material shows `texture` (none clears it).
  void ShowTexture(std::shared_ptr<Engine::Texture> texture);
  void DestroyOwned();

  std::shared_ptr<Engine::Material> _material;
  std::shared_ptr<Engine::Mesh> _mesh;
};
