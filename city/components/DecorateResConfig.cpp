/*
 * Rebuilds the resource list from parsed JSON, taking a default for each missing key. Failures
 * come back as false with a text in error, and the entries read before the failure stay in the
 * list.
 */
#include "city/components/DecorateResConfig.h"

namespace Halvorn::City {

bool DecorateResConfig::FromJson(const nlohmann::json& data, std::string& error) {
  try {
    resources.clear();
    for (const auto& r : data.value("resources", nlohmann::json::array())) {
      ResInfo info;
      const int32_t flags = r.value("connection", 0);
      // The four flags add up to at most 15; 5, for example, is Up (1) with Left (4).
      if (flags < 0 || flags > 15) {
        error = "connection " + std::to_string(flags) + " is not a combination of Up, Down, Left and Right";
        return false;
      }
      info.connection = static_cast<Connection>(flags);
      for (const auto& s : r.value("sprite", nlohmann::json::array())) {
        SpriteInfo sprite;
        sprite.spritePath.path = s.value("spritePath", nlohmann::json::object()).value("path", std::string());
        sprite.flipX = s.value("flipX", false);
        sprite.flipY = s.value("flipY", false);
        info.sprite.push_back(std::move(sprite));
      }
      resources.push_back(std::move(info));
    }
    return true;
  } catch (const nlohmann::json::exception& e) {
    error = std::string("DecorateResConfig: ") + e.what();
    return false;
  }
}

}  // namespace Halvorn::City
