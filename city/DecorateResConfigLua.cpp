// Lua surface of the decoration sprites asset.
#include "city/CityLua.h"
#include "city/DecorateResConfig.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterDecorateResConfigLua() {
  // The values are single bits, so directions can be combined in one number: Up with Left is 1 + 4
  // = 5, and None is 0. They are literals here, so a change to the C++ enum must be repeated in
  // this table.
  Lua::Enum<Connection>("Halvorn.City.Connection", {{"None", 0}, {"Up", 1}, {"Down", 2}, {"Left", 4}, {"Right", 8}});
  Lua::Class<SpritePath>("Halvorn.City.SpritePath").Constructor<>().Field("path", &SpritePath::path);
  Lua::Class<SpriteInfo>("Halvorn.City.SpriteInfo")
      .Constructor<>()
      .Field("spritePath", &SpriteInfo::spritePath)
      .Field("flipX", &SpriteInfo::flipX)
      .Field("flipY", &SpriteInfo::flipY);
  Lua::Class<ResInfo>("Halvorn.City.ResInfo")
      .Constructor<>()
      .Field("connection", &ResInfo::connection)
      .Field("sprite", &ResInfo::sprite);
  // Unlike the three classes above, this one declares a base class and no constructor.
  Lua::Class<DecorateResConfig>("Halvorn.City.DecorateResConfig")
      .Base<Engine::DataAsset>()
      .Field("resources", &DecorateResConfig::resources);
}

}  // namespace Halvorn::City
