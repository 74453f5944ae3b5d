/*
 * Reads one platform's settings from JSON. A missing path gives an empty one, while a path that is
 * not text is refused and the old value stays.
 */
#include "platform/audio/AudioPlatformSettings.h"

namespace AudioEngine {

bool AudioPlatformSettings::FromJson(const nlohmann::json& data, std::string& error) {
  if (!data.is_object()) {
    error = "platform settings are an object";
    return false;
  }
  auto it = data.find("packagedBankPath");
  if (it != data.end() && !it->is_string()) {
    error = "packagedBankPath is a text";
    return false;
  }
  packagedBankPath = it != data.end() ? it->get<std::string>() : std::string();
  return true;
}

}  // namespace AudioEngine
