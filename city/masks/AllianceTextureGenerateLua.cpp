// Lua surface of the alliance territory texture.
#include "city/masks/AllianceTextureGenerate.h"
#include "city/masks/MasksLua.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterAllianceTextureGenerateLua() {
  using A = AllianceTextureGenerate;
  // GenerateAllianceLine is the one build step bound here, and it runs them all. tex2d has a
  // getter only and stays empty until a run gets as far as drawing.
  Lua::Class<A>("Halvorn.City.AllianceTextureGenerate")
      .Base<Engine::Component>()
      .Method("GenerateAllianceLine", &A::GenerateAllianceLine)
      .StaticMethod("CompareDirs", &A::CompareDirs)
      .Field("obj", &A::obj)
      .Property("tex2d", [](const A& a) { return a.tex2d; });
}

}  // namespace Halvorn::City
