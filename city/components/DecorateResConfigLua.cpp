// Lua surface of the decoration sprites asset. Nested values read from the asset are views into
// it, so Lua's writes reach the asset.
#include "city/components/AssetViewLua.h"
#include "city/components/ComponentsLua.h"
#include "city/components/DecorateResConfig.h"
#include "platform/lua/Class.h"

namespace Halvorn::City {

void RegisterDecorateResConfigLua() {
  using AssetViewLua::Record;
  Lua::Enum<Connection>("Halvorn.City.Connection", {{"None", 0}, {"Up", 1}, {"Down", 2}, {"Left", 4}, {"Right", 8}});
  Record<SpritePath>("Halvorn.City.SpritePath").Field("path", &SpritePath::path);
  Record<SpriteInfo>("Halvorn.City.SpriteInfo")
      .Field("spritePath", &SpriteInfo::spritePath)
      .Field("flipX", &SpriteInfo::flipX)
      .Field("flipY", &SpriteInfo::flipY);
  Record<ResInfo>("Halvorn.City.ResInfo").Field("connection", &ResInfo::connection).Field("sprite", &ResInfo::sprite);
  Lua::Class<DecorateResConfig> asset("Halvorn.City.DecorateResConfig");
  asset.Base<Engine::DataAsset>();
  AssetViewLua::AssetMember(asset, "resources", &DecorateResConfig::resources);
}

}  // namespace Halvorn::City
