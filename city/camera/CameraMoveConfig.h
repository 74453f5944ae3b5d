#pragma once
// Settings of Lua's camera movement, a data asset; nothing in the framework reads them.
// TriggerValueChanged tells the listeners that Lua changed a value. Main thread only.
#include "city/camera/CameraEvent.h"
#include "platform/engine/DataAsset.h"

namespace Halvorn::City {

class CameraMoveConfig : public Engine::DataAsset {
  HALVORN_ASSET_TYPE(CameraMoveConfig, Engine::DataAsset)

 public:
  float moveTriggerDistance = 0.f;
  float maxMoveSpeed = 0.f;
  float moveAccelerate = 0.f;
  float stopAccelerate = 0.f;
  CameraEvent<> onValueChanged;

  void TriggerValueChanged() { onValueChanged.Invoke(); }
  bool FromJson(const nlohmann::json& data, std::string& error) override;
};

// Reads the named float fields of a settings asset; a field that is present but not a number is
// refused with an error text, a missing one keeps its value.
bool ReadSettingFloats(const nlohmann::json& data, std::initializer_list<std::pair<const char*, float*>> fields,
                       std::string& error);

}  // namespace Halvorn::City
