#pragma once
// Switches the distortion camera "Camera_Dis" on while any PostDisortParams is enabled: each
// enabled one counts in dis_ref (when the camera object exists), and the last one disabled
// switches the camera off. Main thread only.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

class PostDisortParams : public Engine::Component {
 public:
  static int32_t dis_ref;
  static Engine::Ref<Engine::GameObject> dis_cam;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
