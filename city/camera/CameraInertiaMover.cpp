/*
 * Turns recorded drag movements into a glide. AddDeltaVector logs time and length,
 * CheckDragHistory trims old entries, and StartTween derives a velocity from the rest, then starts
 * either a tween, which runs by itself, or deceleration parameters, which Update steps until their
 * end time. ClearTween cancels both. Whoever ends the stepped glide must also restore the
 * frame-rate throttle, tracked by throttleOff_.
 */
#include "city/camera/CameraInertiaMover.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "city/camera/CameraFields.h"
#include "city/camera/CameraMoveBase.h"
#include "luaenv/IntervalPerf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {

using Engine::Time;
using Engine::Vector3;

using DTP = CameraInertiaMover::DecelerationTimingParameters;

DTP::DecelerationTimingParameters(Vector3 initialValue, Vector3 initialVelocity, float rate, float threshold,
                                  float startTime)
    : _initialVelocity(initialVelocity), _decelerationRate(rate), _threshold(threshold) {
  // Must be set before duration() is called, which divides by it. A rate between 0 and 1 makes it
  // negative: 0.998 gives about -2.002.
  _dCoeff = 1000.f * std::log(rate);
  _endTime = startTime + duration();
  _coeffVelocity = initialVelocity / _dCoeff;
  // Despite its name this is the resting point, and _coeffVelocity is the offset from it back to
  // the start. At 10 units per second and rate 0.998 the glide rests about 4.995 units ahead.
  _initialValue = initialValue - initialVelocity / _dCoeff;
}

float DTP::duration() const {
  float speed = _initialVelocity.magnitude();
  if (speed <= 0.f) return 0.f;
  // Solves for the time when the remaining distance equals the threshold: speed 10, rate 0.998 and
  // threshold 0.2 give about 1.61 s. A speed whose whole glide is shorter than the threshold gives
  // a negative time, so the glide is over at once.
  return std::log(_threshold * (-_dCoeff) / speed) / _dCoeff;
}

bool DTP::isOverTime() const { return Time::realtimeSinceStartup > _endTime; }

Vector3 DTP::ValueAt(float dt) {
  float k = static_cast<float>(std::pow(static_cast<double>(_decelerationRate), 1000.0 * dt));
  // Each call shrinks the stored offset, so a second call in one frame would advance the glide
  // twice. At rate 0.998 a dt of 0.01 keeps 0.998^10, about 98% of it.
  _coeffVelocity = _coeffVelocity * k;
  return _initialValue + _coeffVelocity;
}

void CameraInertiaMover::SetFields(const nlohmann::json& fields) {
  // Starts from the current value, so an absent field passes the range check unchanged.
  int e = static_cast<int>(ease);
  ReadField(fields, "ease", e);
  if (e < static_cast<int>(Engine::Ease::Linear) || e > static_cast<int>(Engine::Ease::InOutExpo))
    throw std::invalid_argument("field ease is not an easing type");
  ease = static_cast<Engine::Ease>(e);
}

void CameraInertiaMover::AddDeltaVector(Vector3 delta) {
  if (!IsFinite(delta)) return;
  // Only the latest movement sets the direction; the history keeps lengths, so a curved drag
  // glides along its last step.
  dragDir = delta.normalized();
  dragHistory.push_back({static_cast<float>(Time::realtimeSinceStartup), delta.magnitude()});
}

void CameraInertiaMover::ClearTween() {
  velocity = dragDir = Vector3::zero;
  lastMoveTime = Time::unscaledTime;
  tweenDuration = tweenChange = tweenTime = Vector3::zero;
  dragHistory.clear();
  if (tween) tween->Kill(false);
  tween.reset();
  _decelerationTimingParameters.reset();
  // A glide cut short gives the throttle back, as one that runs to its end does.
  if (throttleOff_) SetRenderFrameInterval(true);
}

void CameraInertiaMover::CheckDragHistory() {
  double since = Time::realtimeSinceStartup - kHistoryWindow;
  auto keep = std::find_if(dragHistory.begin(), dragHistory.end(),
                           [since](Engine::Vector2 e) { return static_cast<double>(e.x) >= since; });
  // Entries are appended in clock order, so everything before the first recent one is old. If none
  // is recent, `keep` is the end and the history empties.
  dragHistory.erase(dragHistory.begin(), keep);
}

float CameraInertiaMover::GetTweenArgs(float speed, float& duration) const {
  float s = speed < 0.f ? -1.f : 1.f;
  float a = std::fabs(speed);
  // Uniform braking to a stop, where decelerationRate is speed lost per second: speed 4 at rate 2
  // takes 2 s and covers 4 * 2 - 0.5 * 2 * 4 = 4 units, times distanceRatio.
  duration = a / decelerationRate;
  return s * distanceRatio * (a * duration - 0.5f * decelerationRate * duration * duration);
}

void CameraInertiaMover::StartTween(float rate, float ratio, float pad, bool useTween) {
  CheckDragHistory();
  if (dragHistory.empty()) return;
  const float t0 = dragHistory.front().x;
  float sum = 0.f;
  for (auto e : dragHistory) sum += e.y;
  // On the history's own float clock, so that movements of this very moment give exactly 0.
  const float elapsed = static_cast<float>(Time::realtimeSinceStartup) - t0;
  // No time to measure a speed over, or a glide whose formulas have no finite answer.
  if (!(elapsed > 0.f)) return;
  // The tween needs a positive rate to divide by and a positive logarithm argument. The
  // exponential needs a rate strictly between 0 and 1, as at 1 its logarithm is 0 and the glide
  // has no end.
  if (useTween ? !(sum + pad > 0.f && rate > 0.f) : !(rate > 0.f && rate < 1.f)) return;

  _useTweenGlide = useTween;
  Engine::Transform* self = transform();
  if (useTween) {
    logPadding = pad;
    Vector3 v = dragDir * (std::log(sum + pad) / elapsed);
    dragHistory.clear();
    // GetTweenArgs reads these two members, so they must be set before the loop below.
    decelerationRate = rate;
    distanceRatio = ratio;
    float longest = 0.f;
    for (int a = 0; a < 3; ++a) {
      float duration = 0.f;
      tweenChange[a] = GetTweenArgs(v[a], duration);
      tweenDuration[a] = duration;
      longest = std::max(longest, duration);
    }
    Vector3 end = self->position() + tweenChange;
    // A tween still running would be out of ClearTween's reach once its handle is replaced.
    if (tween) tween->Kill(false);
    tween.reset();
    // One tween carries all three axes over the longest duration, so they arrive together.
    if (IsFinite(end) && std::isfinite(longest)) tween = Engine::Tween::Move(self, end, longest, ease, false);
    tweenChange = velocity = Vector3::zero;
  } else {
    // Total length over elapsed time: 0.5 units in 0.1 s release at 5 units per second.
    Vector3 v = dragDir * (sum / elapsed);
    _decelerationTimingParameters.emplace(self->position(), v, rate, kThreshold,
                                          static_cast<float>(Time::realtimeSinceStartup));
    dragHistory.clear();
    velocity = Vector3::zero;
    SetRenderFrameInterval(false);
  }
}

void CameraInertiaMover::Update() {
  CheckDragHistory();
  if (!_decelerationTimingParameters) return;
  // The end is judged by the real clock, not by position, and the camera stays where the last step
  // put it instead of snapping to the resting point.
  if (_decelerationTimingParameters->isOverTime()) {
    _decelerationTimingParameters.reset();
    SetRenderFrameInterval(true);
    return;
  }
  Vector3 p = _decelerationTimingParameters->ValueAt(Time::smoothDeltaTime);
  if (IsFinite(p)) transform()->SetPosition(p);
}

void CameraInertiaMover::OnEnable() {
  // Shown again while the glide still runs: it takes the full rate again until it ends.
  if (_decelerationTimingParameters) SetRenderFrameInterval(false);
}

void CameraInertiaMover::OnDisable() {
  // A hidden camera does not hold the app at the full rate.
  if (throttleOff_) SetRenderFrameInterval(true);
}

void CameraInertiaMover::OnDestroy() {
  // The tween is not stepped by Update, so it has to be stopped here explicitly.
  if (tween) tween->Kill(false);
  if (throttleOff_) SetRenderFrameInterval(true);
}

void CameraInertiaMover::SetRenderFrameInterval(bool enabled) {
  // This flag is shared beyond the component; throttleOff_ records that this glide switched it
  // off, so the cleanup paths restore it only in that case.
  IntervalPerf::RenderFrameIntervalEnabled = enabled;
  throttleOff_ = !enabled;
}

}  // namespace Halvorn::City
