#pragma once
// Settings of Lua's camera zoom, a data asset; nothing in the framework reads them.
// TriggerValueChanged tells the listeners that Lua changed a value. Main thread only.
#include "city/camera/CameraEvent.h"
#include "platform/engine/DataAsset.h"

namespace Halvorn::City {

class CameraConfig : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(CameraConfig, Engine::DataAsset)

 public:
  float defaultSize = 0.f;
  float minSize = 0.f;
  float minBackSize = 0.f;
  float maxSize = 0.f;
  float maxBackSize = 0.f;
  float minBackTime = 0.f;
  float maxBackTime = 0.f;
  CameraEvent<> onValueChanged;

  void TriggerValueChanged() { onValueChanged.Invoke(); }
  bool FromJson(const nlohmann::json& data, std::string& error) override;
};

}  // namespace Halvorn::City
