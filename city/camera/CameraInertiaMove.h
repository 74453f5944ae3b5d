#pragma once
// A camera mover whose movements feed the glide component on the same object (which it adds when
// missing); releasing the touch starts the glide. Main thread only.
#include <nlohmann/json_fwd.hpp>

#include "city/camera/CameraInertiaMover.h"
#include "city/camera/CameraMoveBase.h"

namespace Halvorn::City {

class CameraInertiaMove : public CameraMoveBase {
 public:
  // Handed unchanged to the glide start.
  float decelerationRate = 0.998f;
  float distanceRatio = 1.f;
  float logPadding = 1.f;
  bool useTween = false;
  Engine::Ref<CameraInertiaMover> mover;

  // Moves like the base and reports the world movement actually made to the glide.
  void MoveCamByScreenDelta(Engine::Vector3 v) override;
  // Scene values: "decelerationRate", "distanceRatio", "logPadding", "useTween".
  void SetFields(const nlohmann::json& fields);
  void OnTouchStart();
  void OnTouchEnd();

 protected:
  void Awake() override;
};

}  // namespace Halvorn::City
