#pragma once
// What the render pipeline needs of a camera beside its projection: the layers it sees, how it
// clears, and the image it draws into. A camera is rendered only when its object carries one.
#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/render/RenderTexture.h"

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class CameraRenderData : public Component {
 public:
  int cullingMask = -1;  // a bit per object layer
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor = Color::clear;
  // None: the camera draws into an image of its own, of its pixel size.
  std::shared_ptr<RenderTexture> targetTexture;

  // The image the camera draws into (its own one is re-made when the pixel size changes).
  std::shared_ptr<RenderTexture> ColorTarget();
  // The camera's size in pixels as the engine reports it: its target texture's when it has one,
  // else its viewport's on the screen.
  int pixelWidth() const;
  int pixelHeight() const;

 private:
  std::shared_ptr<RenderTexture> own_;
};

}  // namespace Engine
