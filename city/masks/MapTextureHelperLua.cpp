// Lua surface of the terrain texture, its palette helper and the mini-map coordinates.
#include "city/masks/MasksLua.h"
#include "city/masks/MapTextureHelper.h"
#include "city/masks/ReadTexture.h"
#include "city/masks/SmallMapCoord.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

// Exposes both ways to reach the cached terrain texture: "Texture" builds it on first use, while
// "texture" reads the cache as it is and may give null. The getter of "dic" returns a copy of the
// table, so a change made to that copy counts only once it is assigned back.
void RegisterMapTextureHelperLua() {
  Lua::Class<ReadTexture>("Halvorn.City.ReadTexture")
      .Constructor<>()
      .StaticProperty("Texture", [] { return ReadTexture::Texture(); })
      .StaticProperty("texture", [] { return ReadTexture::texture; },
                      [](std::shared_ptr<Engine::Texture2D> t) { ReadTexture::texture = std::move(t); })
      .StaticProperty("dic", [] { return ReadTexture::dic(); },
                      [](std::map<int32_t, float> d) { ReadTexture::dic() = std::move(d); })
      .StaticMethod("CreateTexture", &ReadTexture::CreateTexture);

  using M = MapTextureHelper;
  // No constructor is registered, because this is a component that lives on a game object.
  Lua::Class<M>("Halvorn.City.MapTextureHelper")
      .Base<Engine::Component>()
      .Field("texture", &M::texture)
      .Method("Awake", &M::Awake)
      .StaticMethod("NewTexture", &M::NewTexture)
      .Method("SetColor", &M::SetColor)
      .Method("SetColors", &M::SetColors);

  // Each name has a Vector2 and a Vector3 overload, so a lambda with a typed parameter picks one;
  // the plain function address would be ambiguous.
  Lua::Class<SmallMapCoord>("Halvorn.City.SmallMapCoord")
      .Constructor<>()
      .StaticMethod("ToSmallMap", [](Engine::Vector2 p) { return SmallMapCoord::ToSmallMap(p); })
      .StaticMethod("ToSmallMap", [](Engine::Vector3 p) { return SmallMapCoord::ToSmallMap(p); })
      .StaticMethod("ToWorld", [](Engine::Vector2 p) { return SmallMapCoord::ToWorld(p); })
      .StaticMethod("ToWorld", [](Engine::Vector3 p) { return SmallMapCoord::ToWorld(p); });
}

}  // namespace Halvorn::City
