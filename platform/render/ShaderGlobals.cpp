/*
 * Holds one process-wide set of named shader values in four maps, one per kind, so a name can
 * carry a float and a texture at the same time. Setters overwrite, getters return a default for a
 * name that is not there, and the Lookup functions ask the material before the maps.
 */
#include "platform/render/ShaderGlobals.h"

#include <map>

namespace Engine {

namespace {

struct Globals {
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, float> floats;
  std::map<std::string, Vector4> vectors;
  std::map<std::string, Matrix4x4> matrices;
};

Globals& G() {
  // Built on the first call, so it is ready even for a setter that runs during static
  // initialisation.
  static Globals globals;
  return globals;
}

template <class M, class V>
V Get(const M& map, const std::string& name, V fallback) {
  // find instead of operator[], so reading an unset name adds no entry.
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}

}  // namespace

void ShaderGlobals::SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> texture) {
  // The map shares ownership: the texture stays alive until its name is overwritten or Clear runs.
  G().textures[name] = std::move(texture);
}
void ShaderGlobals::SetGlobalFloat(const std::string& name, float value) { G().floats[name] = value; }
void ShaderGlobals::SetGlobalVector(const std::string& name, Vector4 value) { G().vectors[name] = value; }
void ShaderGlobals::SetGlobalMatrix(const std::string& name, const Matrix4x4& value) { G().matrices[name] = value; }

std::shared_ptr<Texture> ShaderGlobals::GetGlobalTexture(const std::string& name) {
  return Get(G().textures, name, std::shared_ptr<Texture>());
}
float ShaderGlobals::GetGlobalFloat(const std::string& name) { return Get(G().floats, name, 0.f); }
Vector4 ShaderGlobals::GetGlobalVector(const std::string& name) { return Get(G().vectors, name, Vector4()); }
Matrix4x4 ShaderGlobals::GetGlobalMatrix(const std::string& name) { return Get(G().matrices, name, Matrix4x4::identity()); }

void ShaderGlobals::Clear() { G() = Globals(); }

std::shared_ptr<Texture> ShaderGlobals::LookupTexture(const Material& material, const std::string& name) {
  // HasProperty alone decides, so whatever the material then returns hides the global, a null
  // texture included.
  return material.HasProperty(name) ? material.GetTexture(name) : GetGlobalTexture(name);
}
float ShaderGlobals::LookupFloat(const Material& material, const std::string& name) {
  return material.HasProperty(name) ? material.GetFloat(name) : GetGlobalFloat(name);
}
Vector4 ShaderGlobals::LookupVector(const Material& material, const std::string& name) {
  return material.HasProperty(name) ? material.GetVector(name) : GetGlobalVector(name);
}

}  // namespace Engine
