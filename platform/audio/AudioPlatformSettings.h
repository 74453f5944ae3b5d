#pragma once
// One platform's initialisation settings, a data asset ("AudioPlatformSettings"):
//   {"packagedBankPath": folder of the bank files in the app package}
#include <string>

#include "platform/engine/DataAsset.h"

namespace AudioEngine {

class AudioPlatformSettings : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(AudioPlatformSettings, Engine::DataAsset)

 public:
  std::string packagedBankPath;

  bool FromJson(const nlohmann::json& data, std::string& error) override;
};

}  // namespace AudioEngine
