#pragma once
// Camera tracking of a dragged object. Lua gives the object's outline and the area it must stay
// in (SetTrackingTarget); the outline then follows the touch on the area's plane, is pushed back
// into the area, and when it leaves the tracking rectangle on screen the camera scrolls with a
// speed that grows with the overshoot. When scrolling stops the camera glides out. Runs at
// execution order 100. Main thread only.
#include <functional>
#include <vector>

#include "city/camera/CameraInertiaMove.h"
#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"

namespace Halvorn::City {

// A margin in pixels or, with Percent, as a fraction of the screen width.
struct OffsetValue {
  bool Percent = false;
  float value = 0.f;

  float Value() const { return value; }
  void SetValue(float v);
};

struct ScreenOffset {
  OffsetValue Left, Right, Top, Bottom;
};

using CheckMove = std::function<void()>;

class CameraTrackMove : public CameraInertiaMove {
 public:
  static constexpr int kExecutionOrder = 100;

  CameraTrackMove() { SetExecutionOrder(kExecutionOrder); }

  ScreenOffset baseOffset;
  Engine::Vector2 basicTrackSpeed;  // pixels per second, per axis
  Engine::Vector2 addByDistance;    // extra pixels per second per pixel of overshoot
  Engine::Vector3 moveSpeed;
  Engine::Rect baseTrackArea;
  Engine::Rect actualTrackArea;
  CheckMove checkMove;
  std::vector<Engine::Vector3> trackingWorldPolygon;
  std::vector<Engine::Vector3> trackingWorldArea;
  std::vector<Engine::Vector3> tracingScreenOffsets;
  Engine::Vector2 lastScreenPoint;
  Engine::Plane targetPlane;
  bool tracking = false;

  // Throws std::invalid_argument for an area of fewer than three points.
  void SetTrackingTarget(std::vector<Engine::Vector3> polygon, std::vector<Engine::Vector3> area);
  Engine::Vector3 ScreenToWorldPoint(Engine::Vector3 s);
  void ResetPolygonOffsets(Engine::Vector2 s);
  void UpdateAreaPosition(Engine::Vector2 s);
  void ResetActualTrackArea();
  void AdjustActualTrackArea(const std::vector<Engine::Vector3>& screenPoints);
  static Engine::Vector3 GetVectorFromPointToRect(Engine::Vector3 p, const Engine::Rect& rect);
  static Engine::Vector3 GetVectorFromPointsToRect(const std::vector<Engine::Vector3>& points, const Engine::Rect& rect);
  void DebugPolygon(const std::vector<Engine::Vector3>& points, Engine::Color color) const;
  void CheckMouseMove();
  void CheckTouchMove();
  // Scene values: those of the inertia mover, "baseOffset" ({"Left": {"Percent": b, "value": x},
  // ...}), "basicTrackSpeed", "addByDistance".
  void SetFields(const nlohmann::json& fields);
  // The base rectangle from baseOffset and the screen size.
  void ComputeBaseTrackArea();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void TouchStart(Engine::Vector2 s);
  void TouchMove(Engine::Vector2 s);
};

}  // namespace Halvorn::City
