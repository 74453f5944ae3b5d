#include "platform/engine/Material.h"

namespace Engine {

namespace {

bool ReadFloats(const nlohmann::json& value, float* out, size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<float>();
  }
  return true;
}

// The object member `key` of `json`, or null when absent; false when present but not an object.
bool Section(const nlohmann::json& json, const char* key, const nlohmann::json*& out) {
  out = nullptr;
  if (!json.contains(key)) return true;
  if (!json[key].is_object()) return false;
  out = &json[key];
  return true;
}

}  // namespace

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(shaderName_);
  copy->name = name;
  copy->renderQueue = renderQueue;
  copy->floats_ = floats_;
  copy->colors_ = colors_;
  copy->vectors_ = vectors_;
  copy->textures_ = textures_;
  copy->keywords_ = keywords_;
  return copy;
}

bool Material::HasProperty(const std::string& p) const {
  return floats_.count(p) || colors_.count(p) || vectors_.count(p) || textures_.count(p);
}

float Material::GetFloat(const std::string& p) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? 0.f : it->second;
}

Color Material::GetColor(const std::string& p) const {
  auto it = colors_.find(p);
  return it == colors_.end() ? Color::clear : it->second;
}

Vector4 Material::GetVector(const std::string& p) const {
  auto it = vectors_.find(p);
  return it == vectors_.end() ? Vector4() : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [n, t] : textures_) names.push_back(n);
  return names;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, std::map<std::string, std::string>& textureNames,
                                             std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "material: " + what;
    return nullptr;
  };
  if (!json.is_object()) return fail("not an object");
  if (!json.contains("shader") || !json["shader"].is_string()) return fail("\"shader\" must be a text");
  auto m = std::make_shared<Material>(json["shader"].get<std::string>());
  if (json.contains("renderQueue")) {
    if (!json["renderQueue"].is_number_integer()) return fail("\"renderQueue\" must be an integer");
    m->renderQueue = json["renderQueue"].get<int>();
  }
  if (json.contains("keywords")) {
    if (!json["keywords"].is_array()) return fail("\"keywords\" must be a list");
    for (const auto& k : json["keywords"]) {
      if (!k.is_string()) return fail("a keyword must be a text");
      m->EnableKeyword(k.get<std::string>());
    }
  }
  const nlohmann::json* section = nullptr;
  if (!Section(json, "floats", section)) return fail("\"floats\" must be an object");
  if (section)
    for (const auto& [k, v] : section->items()) {
      if (!v.is_number()) return fail("float " + k + " must be a number");
      m->SetFloat(k, v.get<float>());
    }
  if (!Section(json, "colors", section)) return fail("\"colors\" must be an object");
  if (section)
    for (const auto& [k, v] : section->items()) {
      float c[4];
      if (!ReadFloats(v, c, 4)) return fail("color " + k + " must be [r, g, b, a]");
      m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
    }
  if (!Section(json, "vectors", section)) return fail("\"vectors\" must be an object");
  if (section)
    for (const auto& [k, v] : section->items()) {
      float c[4];
      if (!ReadFloats(v, c, 4)) return fail("vector " + k + " must be [x, y, z, w]");
      m->SetVector(k, Vector4(c[0], c[1], c[2], c[3]));
    }
  if (!Section(json, "textures", section)) return fail("\"textures\" must be an object");
  textureNames.clear();
  if (section)
    for (const auto& [k, v] : section->items()) {
      if (!v.is_string()) return fail("texture " + k + " must be an asset name");
      textureNames[k] = v.get<std::string>();
    }
  return m;
}

}  // namespace Engine
