/*
 * Fills float settings from a JSON object through a table of key names and target addresses, so a
 * settings type only has to list its fields. Keys outside the table are ignored.
 */
#include "city/CameraMoveConfig.h"

namespace Halvorn::City {

bool ReadSettingFloats(const nlohmann::json& data, std::initializer_list<std::pair<const char*, float*>> fields,
                       std::string& error) {
  if (!data.is_object()) {
    error = "camera settings must be an object";
    return false;
  }
  for (auto [name, target] : fields) {
    auto it = data.find(name);
    // An absent key is no error: the target keeps the value it had before the call.
    if (it == data.end()) continue;
    // Fields are written in table order with no rollback. With maxMoveSpeed 5 and moveAccelerate
    // "x", maxMoveSpeed is already 5 when this returns false.
    if (!it->is_number()) {
      error = std::string("camera setting ") + name + " must be a number";
      return false;
    }
    *target = it->get<float>();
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
