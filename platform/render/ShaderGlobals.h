#pragma once
// Global shader properties: values set by name for every shader at once (the engine's
// Shader.SetGlobalX). A shader reads a property from its material first and from the globals
// when the material does not set it (Shader* Lookup below). Main thread only.
#include <memory>
#include <string>

#include "platform/engine/Material.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector4.h"

namespace Engine {

class ShaderGlobals {
 public:
  static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> texture);
  static void SetGlobalFloat(const std::string& name, float value);
  static void SetGlobalVector(const std::string& name, Vector4 value);
  static void SetGlobalMatrix(const std::string& name, const Matrix4x4& value);
  // Unset: none, 0, zero and the identity.
  static std::shared_ptr<Texture> GetGlobalTexture(const std::string& name);
  static float GetGlobalFloat(const std::string& name);
  static Vector4 GetGlobalVector(const std::string& name);
  static Matrix4x4 GetGlobalMatrix(const std::string& name);
  // Forgets every global (a new pipeline, a test).
  static void Clear();

  // What a shader drawing with `material` reads for a property: the material's own, else the global.
  static std::shared_ptr<Texture> LookupTexture(const Material& material, const std::string& name);
  static float LookupFloat(const Material& material, const std::string& name);
  static Vector4 LookupVector(const Material& material, const std::string& name);
};

}  // namespace Engine
