/*
 * Loads the zoom settings from JSON by handing ReadSettingFloats a table that pairs each key with
 * the address of the member it fills; its result goes straight back to the caller.
 */
#include "city/camera/CameraConfig.h"

#include "city/camera/CameraMoveConfig.h"

namespace Halvorn::City {

bool CameraConfig::FromJson(const nlohmann::json& data, std::string& error) {
  return ReadSettingFloats(data,
                           {{"defaultSize", &defaultSize},
                            {"minSize", &minSize},
                            {"minBackSize", &minBackSize},
                            {"maxSize", &maxSize},
                            {"maxBackSize", &maxBackSize},
                            {"minBackTime", &minBackTime},
                            {"maxBackTime", &maxBackTime}},
                           error);
}

}  // namespace Halvorn::City
