/*
 * Keeps one process-wide table from name to shared shader, filled with the built-in names on first
 * use. Add extends it and Find reads it; entries are never removed or replaced.
 */
#include "platform/engine/Shader.h"

#include <map>

namespace Engine {

namespace {

std::map<std::string, std::shared_ptr<Shader>>& Known() {
  static std::map<std::string, std::shared_ptr<Shader>> known = [] {
    std::map<std::string, std::shared_ptr<Shader>> m;
    for (const char* builtIn : {"Standard", "Unlit/Color", "Unlit/Texture", "Unlit/Transparent", "Sprites/Default",
                                "UI/Default", "Particles/Standard Unlit", "Mobile/Particles/Additive",
                                "Mobile/Particles/Alpha Blended"}) {
      auto s = std::make_shared<Shader>();
      s->name = builtIn;
      m.emplace(builtIn, std::move(s));
    }
    return m;
  }();
  return known;
}

}  // namespace

void Shader::Add(const std::string& name) {
  auto& known = Known();
  // Adding a known name, built-in or not, changes nothing, so shaders already handed out stay the
  // ones Find returns.
  if (known.count(name)) return;
  auto s = std::make_shared<Shader>();
  s->name = name;
  known.emplace(name, std::move(s));
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  auto& known = Known();
  auto it = known.find(name);
  return it == known.end() ? nullptr : it->second;
}

}  // namespace Engine
