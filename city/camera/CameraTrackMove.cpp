/*
 * Scrolls the camera while an outline is dragged against the edge of a screen rectangle. Update
 * picks mouse or touch input through checkMove; the start of a drag records how the outline lies
 * relative to the pointer, and each move shifts the outline, limits it to its area and measures
 * its overshoot on screen. That overshoot becomes moveSpeed, a screen offset for this frame, which
 * Update hands to the camera. The tracking flag remembers whether scrolling was under way, so the
 * frame in which it stops can call OnTouchEnd. Nothing happens until SetTrackingTarget has
 * supplied an outline and an area.
 */
#include "city/camera/CameraTrackMove.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraFields.h"
#include "platform/engine/Application.h"
#include "platform/engine/Gizmos.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"

namespace Halvorn::City {

using Engine::Input;
using Engine::Rect;
using Engine::TouchPhase;
using Engine::Vector2;
using Engine::Vector3;

// With Percent a value of 1.5 is stored as 1; in pixels only negative values are changed, to 0.
// Percent must therefore be set before the value. Direct writes to the field, as in SetFields,
// skip this limit.
void OffsetValue::SetValue(float v) {
  if (Percent)
    value = Engine::Mathf::Clamp01(v);
  else
    value = v > 0.f ? v : 0.f;
}

// Leaves baseTrackArea alone: Awake derives it from these margins, so after a later call
// ComputeBaseTrackArea has to be run as well.
void CameraTrackMove::SetFields(const nlohmann::json& fields) {
  CameraInertiaMove::SetFields(fields);
  if (auto it = fields.find("baseOffset"); it != fields.end()) {
    if (!it->is_object()) throw std::invalid_argument("field baseOffset must be an object");
    for (auto [name, side] : {std::pair{"Left", &baseOffset.Left}, std::pair{"Right", &baseOffset.Right},
                              std::pair{"Top", &baseOffset.Top}, std::pair{"Bottom", &baseOffset.Bottom}})
      if (auto s = it->find(name); s != it->end()) {
        ReadField(*s, "Percent", side->Percent);
        ReadField(*s, "value", side->value);
      }
  }
  ReadField(fields, "basicTrackSpeed", basicTrackSpeed);
  ReadField(fields, "addByDistance", addByDistance);
}

void CameraTrackMove::Awake() {
  CameraInertiaMove::Awake();
  ComputeBaseTrackArea();
  if (Input::touchSupported)
    checkMove = [this] { CheckTouchMove(); };
  else
    checkMove = [this] { CheckMouseMove(); };
}

void CameraTrackMove::ComputeBaseTrackArea() {
  float w = static_cast<float>(Engine::Screen::width), h = static_cast<float>(Engine::Screen::height);
  // Percentages are of the width on every side, the top and bottom too.
  auto m = [w](const OffsetValue& side) { return side.Percent ? side.value * w : side.value; };
  // On a 1920 by 1080 screen a Percent value of 0.1 is 192 pixels on any side, so a Top margin of
  // that size puts yMax at 1080 - 192 = 888.
  baseTrackArea = Rect::MinMaxRect(m(baseOffset.Left), m(baseOffset.Bottom), w - m(baseOffset.Right), h - m(baseOffset.Top));
}

void CameraTrackMove::SetTrackingTarget(std::vector<Vector3> polygon, std::vector<Vector3> area) {
  // Checked before anything is stored, so a refused area leaves the previous target in force.
  if (area.size() < 3) throw std::invalid_argument("the tracking area needs at least three points");
  trackingWorldArea = std::move(area);
  trackingWorldPolygon = std::move(polygon);
  tracingScreenOffsets.assign(trackingWorldPolygon.size(), Vector3::zero);
  // The first three points alone define the plane, so they must not lie on one line. It has to be
  // set before the offsets are reset, since that projects the pointer onto it.
  targetPlane = Engine::Plane(trackingWorldArea[0], trackingWorldArea[1], trackingWorldArea[2]);
  ResetPolygonOffsets(lastScreenPoint);
}

// Unlike Screen2WorldPoint, this uses the plane of the tracking area and accepts only a hit that
// Raycast reports; otherwise the result is the zero vector.
Vector3 CameraTrackMove::ScreenToWorldPoint(Vector3 s) {
  if (!cam) return Vector3::zero;
  Engine::Ray ray = cam->ScreenPointToRay(s);
  float t = 0.f;
  if (!targetPlane.Raycast(ray, t)) return Vector3::zero;
  Vector3 p = ray.GetPoint(t);
  return IsFinite(p) ? p : Vector3::zero;
}

// Stores each corner's distance from the pointer as a world vector. UpdateAreaPosition adds these
// back to the new pointer position, so the outline does not jump to the pointer when a drag
// starts.
void CameraTrackMove::ResetPolygonOffsets(Vector2 s) {
  Vector3 w = ScreenToWorldPoint(s);
  for (size_t i = 0; i < trackingWorldPolygon.size() && i < tracingScreenOffsets.size(); ++i)
    tracingScreenOffsets[i] = trackingWorldPolygon[i] - w;
}

void CameraTrackMove::UpdateAreaPosition(Vector2 s) {
  if (trackingWorldPolygon.empty()) return;
  Vector3 w = ScreenToWorldPoint(s);
  for (size_t i = 0; i < trackingWorldPolygon.size() && i < tracingScreenOffsets.size(); ++i)
    trackingWorldPolygon[i] = w + tracingScreenOffsets[i];
  Vector3 d = CameraAreaLimit::LimitPolygonInArea(trackingWorldPolygon, trackingWorldArea);
  if (!IsFinite(d)) return;
  // One shift for all corners, so the outline keeps its shape while it is pushed back.
  for (Vector3& p : trackingWorldPolygon) p += d;
}

// Widens the base rectangle to take in the outline as it lies at the start of a drag, so an object
// picked up beyond the margin does not scroll the camera at once.
void CameraTrackMove::ResetActualTrackArea() {
  if (trackingWorldPolygon.empty()) return;
  float xMin = baseTrackArea.xMin(), xMax = baseTrackArea.xMax(), yMin = baseTrackArea.yMin(), yMax = baseTrackArea.yMax();
  for (Vector3 p : WorldToScreenPoints(trackingWorldPolygon)) {
    if (!IsFinite(p)) continue;
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  actualTrackArea = Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

// Draws the widened rectangle back in as the outline moves inwards, but no further than the base.
// With a base xMin of 100 and an actual xMin of 40, a leftmost corner at 70 moves the edge to 70,
// one at 120 moves it to 100, and one at 20 leaves it at 40.
void CameraTrackMove::AdjustActualTrackArea(const std::vector<Vector3>& screenPoints) {
  if (screenPoints.empty()) return;
  float minX = screenPoints[0].x, maxX = minX, minY = screenPoints[0].y, maxY = minY;
  for (Vector3 p : screenPoints) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Rect& b = baseTrackArea;
  Rect& a = actualTrackArea;
  if (minX > b.xMin()) a.SetXMin(b.xMin());
  else if (minX > a.xMin()) a.SetXMin(minX);
  if (maxX < b.xMax()) a.SetXMax(b.xMax());
  else if (maxX < a.xMax()) a.SetXMax(maxX);
  if (minY > b.yMin()) a.SetYMin(b.yMin());
  else if (minY > a.yMin()) a.SetYMin(minY);
  if (maxY < b.yMax()) a.SetYMax(b.yMax());
  else if (maxY < a.yMax()) a.SetYMax(maxY);
}

// The vector points from p back to the nearest edge, and is zero on an axis where p is within the
// rectangle.
Vector3 CameraTrackMove::GetVectorFromPointToRect(Vector3 p, const Rect& rect) {
  Vector3 v;
  if (p.x < rect.xMin()) v.x = rect.xMin() - p.x;
  else if (p.x > rect.xMax()) v.x = rect.xMax() - p.x;
  if (p.y < rect.yMin()) v.y = rect.yMin() - p.y;
  else if (p.y > rect.yMax()) v.y = rect.yMax() - p.y;
  return v;
}

// A sum, not a maximum: two corners 10 and 30 pixels beyond the same edge give 40, so the camera
// speeds up as more corners cross.
Vector3 CameraTrackMove::GetVectorFromPointsToRect(const std::vector<Vector3>& points, const Rect& rect) {
  Vector3 sum;
  for (Vector3 p : points) sum += GetVectorFromPointToRect(p, rect);
  return sum;
}

void CameraTrackMove::DebugPolygon(const std::vector<Vector3>& points, Engine::Color color) const {
  Engine::Gizmos::color = color;
  for (size_t i = 0; i < points.size(); ++i) Engine::Gizmos::DrawLine(points[i], points[(i + 1) % points.size()]);
}

void CameraTrackMove::TouchStart(Vector2 s) {
  // A glide still running would keep moving the camera under the new drag.
  if (mover) mover->ClearTween();
  lastScreenPoint = s;
  ResetPolygonOffsets(s);
  JustEnabled = false;
  ResetActualTrackArea();
}

void CameraTrackMove::TouchMove(Vector2 s) {
  lastScreenPoint = s;
  UpdateAreaPosition(s);
  std::vector<Vector3> screen = WorldToScreenPoints(trackingWorldPolygon);
  Vector3 v = GetVectorFromPointsToRect(screen, actualTrackArea);
  if (v != Vector3::zero && IsFinite(v)) {
    Vector3 n = v.normalized();
    float dt = Engine::Time::deltaTime;
    // Negated because v points inwards while the camera must go outwards. For v.x = -100 with v.y
    // = 0, addByDistance.x = 2, basicTrackSpeed.x = 300 and dt = 0.02, the offset is (200 + 300) *
    // 0.02 = 10 pixels to the right.
    moveSpeed = Vector3(-(v.x * addByDistance.x + n.x * basicTrackSpeed.x) * dt,
                        -(v.y * addByDistance.y + n.y * basicTrackSpeed.y) * dt, 0.f);
  }
  AdjustActualTrackArea(screen);
}

void CameraTrackMove::CheckMouseMove() {
  Vector2 s = Input::mousePosition();
  // After enabling, the first frame counts as a start even without a press, so the offsets are
  // fresh before any move uses them.
  if (Input::GetMouseButtonDown(0) || JustEnabled) {
    TouchStart(s);
    return;
  }
  if (Input::GetMouseButton(0)) TouchMove(s);
}

void CameraTrackMove::CheckTouchMove() {
  if (Input::touchCount() != 1) {
    // With no finger or several, the next single touch is made a new start; otherwise lifting one
    // of two fingers could make the outline leap to the other.
    JustEnabled = true;
    return;
  }
  Engine::Touch t = Input::GetTouch(0);
  if (t.phase == TouchPhase::Began || JustEnabled) {
    TouchStart(t.position);
    return;
  }
  if (t.phase == TouchPhase::Moved) TouchMove(t.position);
}

void CameraTrackMove::Update() {
  if (trackingWorldArea.empty() || trackingWorldPolygon.empty()) return;
  // Cleared each frame, because TouchMove writes it only on an overshoot; zero afterwards means no
  // scrolling is wanted.
  moveSpeed = Vector3::zero;
  if (checkMove) checkMove();
  if (tracking) {
    if (moveSpeed == Vector3::zero) {
      tracking = false;
      OnTouchEnd();
      return;
    }
  } else if (moveSpeed != Vector3::zero) {
    tracking = true;
    if (mover) mover->ClearTween();
  }
  MoveCamByScreenDelta(moveSpeed);
}

}  // namespace Halvorn::City
