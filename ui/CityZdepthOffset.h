#pragma once
// Moves each renderer of its object and active descendants toward the city camera by a hundredth
// of a world unit per sorting order, so higher orders sit nearer the camera.
#include "platform/engine/Component.h"

class CityZdepthOffset : public Engine::Component {
 protected:
  void Start() override;
};
