/*
 * Keeps shader properties by name in one map per type and builds materials from JSON. FromJson
 * checks and fills one section after another, using EachMember, which stops at the first refusal,
 * and ReadFloats for values of four numbers. A refusal discards the half-built material and
 * returns null with an error text. Textures are not loaded here: their asset names go back to the
 * caller, who has to set them.
 */
#include "platform/engine/Material.h"

namespace Engine {

namespace {

// Use `out` only when this returns true, as numbers ahead of a bad element are already written.
// With count 4, [1, 0.5, 0, 1] is accepted and [1, 0.5, 0] is refused untouched.
bool ReadFloats(const nlohmann::json& value, float* out, size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<float>();
  }
  return true;
}

// Runs `read` on each member of the object `key` of `json` (none when absent); the text of the
// first refusal, or of a `key` that is not an object, is returned; empty when all went well.
template <class F>
std::string EachMember(const nlohmann::json& json, const char* key, F read) {
  if (!json.contains(key)) return {};
  if (!json[key].is_object()) return std::string("\"") + key + "\" must be an object";
  for (const auto& [k, v] : json[key].items())
    if (std::string problem = read(k, v); !problem.empty()) return problem;
  return {};
}

}  // namespace

// The maps are copied, so a later Set on one material does not show in the other.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(shaderName_);
  copy->name = name;
  copy->renderQueue = renderQueue;
  copy->floats_ = floats_;
  copy->colors_ = colors_;
  copy->vectors_ = vectors_;
  copy->matrices_ = matrices_;
  copy->textures_ = textures_;
  copy->keywords_ = keywords_;
  return copy;
}

// True if the name is set under any type, so a given getter may still return its default: a name
// set only as a float reads as clear from GetColor.
bool Material::HasProperty(const std::string& p) const {
  return floats_.count(p) || colors_.count(p) || vectors_.count(p) || matrices_.count(p) || textures_.count(p);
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

// Includes names whose texture was set to null.
std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> names;
  for (const auto& [n, t] : textures_) names.push_back(n);
  return names;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, std::map<std::string, std::string>& textureNames,
                                             std::string& error) {
  // Sets `error` and gives the null result in one step; on success `error` is left as the caller
  // passed it.
  auto fail = [&](const std::string& what) {
    error = "material: " + what;
    return nullptr;
  };
  if (!json.is_object()) return fail("not an object");
  if (!json.contains("shader") || !json["shader"].is_string()) return fail("\"shader\" must be a text");
  auto m = std::make_shared<Material>(json["shader"].get<std::string>());
  if (json.contains("renderQueue")) {
    // A number written with a fraction, such as 2000.0, is refused too.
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
  std::string problem = EachMember(json, "floats", [&](const std::string& k, const nlohmann::json& v) -> std::string {
    if (!v.is_number()) return "float " + k + " must be a number";
    m->SetFloat(k, v.get<float>());
    return {};
  });
  if (!problem.empty()) return fail(problem);
  const char* quads[] = {"colors", "vectors"};
  for (const char* key : quads) {
    // Comparing pointers is enough, because `key` is itself taken from `quads`.
    const bool color = key == quads[0];
    problem = EachMember(json, key, [&](const std::string& k, const nlohmann::json& v) -> std::string {
      float c[4];
      if (!ReadFloats(v, c, 4)) return (color ? "color " : "vector ") + k + (color ? " must be [r, g, b, a]" : " must be [x, y, z, w]");
      if (color)
        m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
      else
        m->SetVector(k, Vector4(c[0], c[1], c[2], c[3]));
      return {};
    });
    if (!problem.empty()) return fail(problem);
  }
  // Cleared only now, so an earlier refusal leaves the caller's map as it was, while a bad texture
  // entry can leave it partly filled.
  textureNames.clear();
  problem = EachMember(json, "textures", [&](const std::string& k, const nlohmann::json& v) -> std::string {
    if (!v.is_string()) return "texture " + k + " must be an asset name";
    textureNames[k] = v.get<std::string>();
    return {};
  });
  if (!problem.empty()) return fail(problem);
  return m;
}

}  // namespace Engine
