#pragma once
// A scene camera. The main camera is the first enabled camera of an active object tagged
// "MainCamera", searching the scene depth first. The headless engine renders nothing: a camera
// carries its projection settings for the code that reads them. Main thread only.
#include <string>

#include "platform/engine/Component.h"

namespace Engine {

class Camera : public Component {
 public:
  static constexpr const char* MainCameraTag = "MainCamera";

  // nullptr when the scene has no main camera.
  static Camera* main();

  float fieldOfView = 60.f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;

  // "<object name> (Camera)", as the engine describes a component.
  std::string ToString() const;
};

}  // namespace Engine
