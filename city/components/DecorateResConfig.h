#pragma once
// Decoration sprites by the neighbours a piece connects to, read by Lua. Stored as
//   {"resources": [{"connection": <Connection flags>,
//                   "sprite": [{"spritePath": {"path": text}, "flipX": bool, "flipY": bool}]}]}
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/DataAsset.h"

namespace Halvorn::City {

enum class Connection : int32_t { None = 0, Up = 1, Down = 2, Left = 4, Right = 8 };

struct SpritePath {
  std::string path;
};

struct SpriteInfo {
  SpritePath spritePath;
  bool flipX = false, flipY = false;
};

struct ResInfo {
  Connection connection = Connection::None;  // any combination of the flags
  std::vector<SpriteInfo> sprite;
};

class DecorateResConfig : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(DecorateResConfig, Engine::DataAsset)

 public:
  std::vector<ResInfo> resources;

  bool FromJson(const nlohmann::json& data, std::string& error) override;
};

}  // namespace Halvorn::City
