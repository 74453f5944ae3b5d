#pragma once
// A scene camera. The main camera is the first enabled camera of an active object tagged
// "MainCamera", searching the scene depth first. The headless engine renders nothing: a camera
// carries its projection and its place in the render pipeline's camera stack, and converts
// between world, screen and viewport space exactly as a renderer would. Main thread only.
//
// Screen space is in pixels from the lower left corner of the screen (Screen::width x
// Screen::height); its z is the distance in front of the camera along its forward axis. View
// space looks down -z. Degenerate settings (a zero-size screen or viewport, an orthographic size
// of 0) give non-finite results rather than a guess; callers that move things check.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"

namespace Engine {

// The render pipeline's role of a camera: a base camera renders first, then its stack of overlay
// cameras in list order on top of it.
enum class CameraRenderType { Base, Overlay };

class Camera : public Component {
 public:
  static constexpr const char* MainCameraTag = "MainCamera";

  // nullptr when the scene has no main camera.
  static Camera* main();

  float fieldOfView = 60.f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view's height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  float depth = 0.f;                  // draw order among cameras
  int32_t cullingMask = ~0;           // the layers it sees
  Rect rect{0.f, 0.f, 1.f, 1.f};      // viewport, as fractions of the screen
  CameraRenderType renderType = CameraRenderType::Base;
  std::vector<Ref<Camera>> cameraStack;  // overlay cameras of a base camera, in render order

  // The viewport in pixels.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at screen position (x, y) and distance z in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // The ray from the near plane through a screen position (z is ignored).
  Ray ScreenPointToRay(Vector3 screen) const;

  // "<object name> (Camera)", as the engine describes a component.
  std::string ToString() const;
};

}  // namespace Engine
