#pragma once
// The glide of the city camera after a drag is released. The movers report every camera movement
// (AddDeltaVector); StartTween estimates the release velocity from the movements of the last
// 0.1 s and moves this object either by an exponential deceleration stepped each frame or by one
// eased tween. While the exponential glide runs the idle frame-rate throttle is off, so the glide
// renders at the full rate. Degenerate input (no time elapsed, the logarithm of a value of 0 or
// less, a rate that makes no deceleration) starts no glide; no position is ever NaN. Main thread
// only.
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Halvorn::City {

class CameraInertiaMover : public Engine::Component {
 public:
  // The exponential glide: the velocity keeps the share decelerationRate of itself per ms.
  class DecelerationTimingParameters {
   public:
    DecelerationTimingParameters(Engine::Vector3 initialValue, Engine::Vector3 initialVelocity, float decelerationRate,
                                 float threshold, float startTime);
    // Seconds until the remaining distance has shrunk to the threshold (0 or less: at once).
    float duration() const;
    bool isOverTime() const;
    // Advances by dt seconds and gives the new position.
    Engine::Vector3 ValueAt(float dt);

    Engine::Vector3 _initialValue;
    Engine::Vector3 _initialVelocity;
    float _decelerationRate;
    float _threshold;
    float _endTime;
    float _dCoeff;
    Engine::Vector3 _coeffVelocity;
  };

  static constexpr double kHistoryWindow = 0.1;  // seconds
  static constexpr float kThreshold = 0.2f;      // world units

  Engine::Ease ease = Engine::Ease::OutCubic;
  float decelerationRate = 0.f;
  float distanceRatio = 0.f;
  float logPadding = 0.f;
  bool _useTweenGlide = false;
  Engine::Vector3 velocity;
  float lastMoveTime = 0.f;
  Engine::Vector3 tweenDuration, tweenChange, tweenTime, tweenStart;
  std::vector<Engine::Vector2> dragHistory;
  Engine::Vector3 dragDir;
  std::shared_ptr<Engine::Tween> tween;
  std::optional<DecelerationTimingParameters> _decelerationTimingParameters;

  void AddDeltaVector(Engine::Vector3 delta);
  void ClearTween();
  void StartTween(float decelerationRate, float distanceRatio, float logPadding, bool useTween);
  // The tween glide's duration (out) and distance (result) for one axis' speed.
  float GetTweenArgs(float speed, float& duration) const;
  void CheckDragHistory();

  // Scene values: "ease" (the easing type's number).
  void SetFields(const nlohmann::json& fields);

  bool gliding() const { return _decelerationTimingParameters.has_value() || (tween && tween->IsActive()); }

 protected:
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetRenderFrameInterval(bool enabled);
  bool throttleOff_ = false;  // this glide switched the frame-rate throttle off
};

}  // namespace Halvorn::City
