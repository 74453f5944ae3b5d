#pragma once
// Shaders by name. The headless engine draws nothing, so a shader is a name the engine knows:
// one of its built-in shaders. Find hands out one object per name. Main thread only.
#include <memory>
#include <string>

#include "platform/engine/Asset.h"

namespace Engine {

class Shader : public Asset {
  HALVORN_ASSET_TYPE(Shader, Asset)

 public:
  // The shader of that name, or none when the engine has no such shader.
  static std::shared_ptr<Shader> Find(const std::string& name);
  // Makes a shader of the app's own known by name (the headless stand-in of a shader asset).
  static void Add(const std::string& name);
};

}  // namespace Engine
