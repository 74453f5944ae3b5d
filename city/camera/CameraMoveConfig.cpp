/*
 * Loads the movement settings from JSON through a helper that turns an exception from a bad field
 * into an error text and a false result.
 */
#include "city/camera/CameraMoveConfig.h"

#include <stdexcept>

#include "city/camera/CameraFields.h"

namespace Halvorn::City {

bool ReadSettingFloats(const nlohmann::json& data, std::initializer_list<std::pair<const char*, float*>> fields,
                       std::string& error) {
  try {
    // Fields are written one by one in list order. If maxMoveSpeed is refused, moveTriggerDistance
    // has already been replaced, while the two fields after it keep their old values.
    for (auto [name, target] : fields) ReadField(data, name, *target);
  } catch (const std::invalid_argument& e) {
    error = std::string("camera settings: ") + e.what();
    return false;
  }
  return true;
}

bool CameraMoveConfig::FromJson(const nlohmann::json& data, std::string& error) {
  return ReadSettingFloats(data,
                           {{"moveTriggerDistance", &moveTriggerDistance},
                            {"maxMoveSpeed", &maxMoveSpeed},
                            {"moveAccelerate", &moveAccelerate},
                            {"stopAccelerate", &stopAccelerate}},
                           error);
}

}  // namespace Halvorn::City
