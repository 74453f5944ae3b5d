#pragma once
// A material: a shader name with named properties (floats, colours, vectors, textures), shader
// keywords and a render queue. Bundles read materials from JSON (FromJson); the packer checks its
// sources with the same reader.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector4.h"

namespace Engine {

class Material : public Asset {
  HALVORN_ASSET_TYPE(Material, Asset)

 public:
  Material() = default;
  explicit Material(std::string shaderName) : shaderName_(std::move(shaderName)) {}
  // A new material with the same shader, properties and keywords (textures shared).
  std::shared_ptr<Material> Clone() const;

  const std::string& shaderName() const { return shaderName_; }
  void SetShaderName(std::string shaderName) { shaderName_ = std::move(shaderName); }
  // -1: the shader's own queue.
  int renderQueue = -1;

  bool HasProperty(const std::string& property) const;
  // Unset properties read as 0, clear black, zero and none.
  float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
  void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
  Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, Color value) { colors_[property] = value; }
  Vector4 GetVector(const std::string& property) const;
  void SetVector(const std::string& property, Vector4 value) { vectors_[property] = value; }
  // Unset: the identity.
  Matrix4x4 GetMatrix(const std::string& property) const {
    auto it = matrices_.find(property);
    return it == matrices_.end() ? Matrix4x4::identity() : it->second;
  }
  void SetMatrix(const std::string& property, const Matrix4x4& value) { matrices_[property] = value; }
  std::shared_ptr<Texture> GetTexture(const std::string& property) const;
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) { textures_[property] = std::move(texture); }
  std::vector<std::string> GetTexturePropertyNames() const;

  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  // {"shader": text, "renderQueue": int, "keywords": [text], "floats": {name: number},
  //  "colors": {name: [r, g, b, a]}, "vectors": {name: [x, y, z, w]}, "textures": {name: asset}}
  // Texture properties come back as asset names in `textureNames` for the caller to resolve.
  // None, with an error text, when the JSON does not have that shape.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& json, std::map<std::string, std::string>& textureNames,
                                            std::string& error);

 private:
  std::string shaderName_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Matrix4x4> matrices_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::set<std::string> keywords_;
};

}  // namespace Engine
