/*
 * Computes layer shares, fill and tilt for one bottle and writes them to its cloned material.
 * Awake makes the clone, and until it exists Apply and SyncFromLayerDisplayColors write nothing to
 * a material. In rotation mode Apply turns the sampled angle into pour progress and that into
 * shares and fill; in manual mode it starts from the layer and poured counts. Both modes end in
 * Write, which sets the complete shader state each time.
 */
#include "minigames/WaterSortLiquidTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"

using Engine::Mathf;
using Engine::Vector4;

namespace {

void SetComponent(Vector4& v, int i, float value) {
  switch (i) {
    case 0: v.x = value; break;
    case 1: v.y = value; break;
    case 2: v.z = value; break;
    default: v.w = value; break;
  }
}

// The tolerance is relative, a millionth of the larger value, with a tiny floor so that two zeros
// still compare equal.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Mathf::Epsilon * 8.f);
}

}  // namespace

Engine::AnimationCurve WaterSortLiquidTest::DefaultLiquidTiltMaxScaleVsPourProgress() {
  return Engine::AnimationCurve::Linear(0.f, 0.38f, 1.f, 0.83f);
}

void WaterSortLiquidTest::Awake() { GenerateRuntimeLiquidMaterialFromSource(); }
void WaterSortLiquidTest::OnEnable() { Apply(); }

// Manual mode is not refreshed per frame: after changing a field directly, the caller must run
// Apply.
void WaterSortLiquidTest::Update() {
  if (driveLiquidFromRotation && Engine::Application::isPlaying) Apply();
}

void WaterSortLiquidTest::OnDestroy() { DisposeClonedLiquidMaterial(); }

void WaterSortLiquidTest::Reset() { FindRenderer(); }

bool WaterSortLiquidTest::FindRenderer() {
  if (!liquidSpriteRenderer && gameObject())
    liquidSpriteRenderer = Engine::Ref<Engine::SpriteRenderer>(gameObject()->GetComponentInChildren<Engine::SpriteRenderer>(true));
  return static_cast<bool>(liquidSpriteRenderer);
}

// Folds one turn only: 215 becomes -145, which lets a reading meet the negative pour angles, but
// 800 becomes 440.
float WaterSortLiquidTest::NormalizeEulerDegrees(float degrees) {
  if (degrees > 180.f) return degrees - 360.f;
  if (degrees < -180.f) return degrees + 360.f;
  return degrees;
}

float WaterSortLiquidTest::GetEulerOnAxis(const Engine::Transform* t, RotationAxisOption axis, bool worldSpace) {
  if (!t) return 0.f;
  Engine::Vector3 e = worldSpace ? t->eulerAngles() : t->localEulerAngles();
  float v = axis == RotationAxisOption::LocalX ? e.x : axis == RotationAxisOption::LocalZ ? e.z : e.y;
  return NormalizeEulerDegrees(v);
}

float WaterSortLiquidTest::EvaluatePourAngleT(float angle) const {
  float s = pourStartAngleDeg, e = pourEndAngleDeg;
  // Equal start and end angles would divide by zero below, so the pour becomes a switch: done at
  // that angle, not begun elsewhere.
  if (Approximately(s, e)) return Approximately(angle, e) ? 1.f : 0.f;
  // Works for either direction of turn, as the signs cancel: from -120 to -145, an angle of -130
  // gives -10 / -25 = 0.4.
  return Mathf::Clamp01((angle - s) / (e - s));
}

// Each layer drains over its own unit of progress × layers. With progress 0.4 and 4 layers, p is
// 1.6: the amounts are 1, 1, 0.4 and 0, their sum 2.4. The shares are then about 0.417, 0.417,
// 0.167 and 0, and the fill with height 1 and 4 slots is 0.6.
void WaterSortLiquidTest::BuildPourSegmentedFracAndFill(float progress, int32_t layers, float height, int32_t bottleSlots,
                                                        Vector4& frac, float& fill) {
  frac = Vector4();
  fill = 0.f;
  int n = std::clamp(layers, 1, 4);
  float p = Mathf::Clamp01(progress) * static_cast<float>(n);
  float sum = 0.f;
  for (int j = 0; j < n; ++j) {
    float c = static_cast<float>(n - 1 - j);  // the top layer empties first
    float amount = p <= c ? 1.f : p >= c + 1.f ? 0.f : (c + 1.f) - p;
    SetComponent(frac, j, amount);
    sum += amount;
  }
  // With nothing left the sum is zero and the division would give NaN; the fill stays 0.
  if (sum <= 1e-4f) return;
  frac = Vector4(frac.x / sum, frac.y / sum, frac.z / sum, frac.w / sum);
  fill = Mathf::Clamp01(sum / static_cast<float>(std::max(bottleSlots, 1)) * height);
}

Vector4 WaterSortLiquidTest::BuildLayerFracFromRemaining(int32_t remaining) {
  Vector4 frac;
  int r = std::clamp(remaining, 0, 4);
  for (int i = 0; i < r; ++i) SetComponent(frac, i, 1.f / static_cast<float>(r));
  return frac;
}

// Precondition: the clone exists. Both callers test it first.
void WaterSortLiquidTest::Write(const Vector4& frac, float fill, float tilt) {
  Engine::Material& m = *_clonedLiquidMaterial;
  m.EnableKeyword(KwLiquidBottle);
  m.SetColor(LiquidColor0Id, liquidColor0);
  m.SetColor(LiquidColor1Id, liquidColor1);
  m.SetColor(LiquidColor2Id, liquidColor2);
  m.SetColor(LiquidColor3Id, liquidColor3);
  m.SetVector(LayerFracId, frac);
  m.SetFloat(LiquidFillId, fill);
  m.SetFloat(LiquidFillAmountId, Mathf::Clamp01(liquidFillAmount));
  m.SetFloat(LiquidTiltAngleId, tilt);
  // Stays 0 in both modes; the pour reaches the shader through `frac` and `fill`.
  m.SetFloat(PourProgressId, 0.f);
}

void WaterSortLiquidTest::Apply() {
  if (!FindRenderer()) return;
  int n = std::clamp(layerCount, 1, 4);
  float h = Mathf::Clamp01(liquidColumnHeight);
  int slots = std::max(bottleSlotCount, 1);
  if (!_clonedLiquidMaterial) return;
  if (driveLiquidFromRotation) {
    float angle = GetEulerOnAxis(transform(), rotationAxis, useWorldEulerAngles);
    lastSampledAngleDeg_ = angle;
    float t = EvaluatePourAngleT(angle);
    lastPourProgress_ = t;
    Vector4 frac;
    float fill = 0.f;
    BuildPourSegmentedFracAndFill(t, n, h, slots, frac, fill);
    float relative = angle - initialAngleDeg;
    float signedAngle = invertLiquidTiltAngle ? -relative : relative;
    // Grows from 0 at the initial angle to 1 at the range (40 degrees by default); the lower bound
    // of 1 keeps the divisor off zero.
    float k = Mathf::Clamp01(std::fabs(relative) / std::max(liquidTiltAngleRangeForScale, 1.f));
    float maximum = 0.55f;
    if (liquidTiltMaxScaleVsPourProgress && liquidTiltMaxScaleVsPourProgress->length() > 0)
      maximum = std::min(std::max(liquidTiltMaxScaleVsPourProgress->Evaluate(Mathf::Clamp01(t)), 0.05f), 1.f);
    float minimum = Mathf::Clamp(liquidTiltScaleAtMinAngle, 0.05f, 1.f);
    // With the defaults, 20 degrees gives k = 0.5 and a scale of 0.15 + 0.23 × 0.5 = 0.265, so a
    // tilt of -5.3. At -145 the scale is 0.83 and 120.35 is cut to 85.
    float tilt = Mathf::Clamp(signedAngle * (minimum + (maximum - minimum) * k), -85.f, 85.f);
    Write(frac, fill, tilt);
  } else {
    int remaining = n - std::clamp(pouredBlockCount, 0, n);
    Vector4 frac = BuildLayerFracFromRemaining(remaining);
    float fill = remaining >= 1 ? Mathf::Clamp01(h * static_cast<float>(remaining) / static_cast<float>(slots)) : 0.f;
    Write(frac, fill, tiltAngleDegrees);
    lastPourProgress_ = 0.f;
  }
}

void WaterSortLiquidTest::SetLiquidColumnHeight(float height01) {
  liquidColumnHeight = Mathf::Clamp01(height01);
  Apply();
}

void WaterSortLiquidTest::SyncFromLayerDisplayColors(Engine::Color c0, Engine::Color c1, Engine::Color c2, Engine::Color c3) {
  FindRenderer();
  // Leaves rotation mode, otherwise the next Update would overwrite what is written here.
  driveLiquidFromRotation = false;
  tiltAngleDegrees = 0.f;
  pouredBlockCount = 0;
  Engine::Color* fields[4] = {&liquidColor0, &liquidColor1, &liquidColor2, &liquidColor3};
  int count = 0;
  // Nearly transparent colours count as empty slots and the rest close up, keeping their order:
  // with c1 empty, c0, c2 and c3 fill the first three fields.
  for (const Engine::Color& c : {c0, c1, c2, c3})
    if (c.a > 0.02f) *fields[count++] = c;
  for (int i = count; i < 4; ++i) *fields[i] = Engine::Color(0.f, 0.f, 0.f, 0.f);
  layerCount = std::max(count, 1);
  float h = Mathf::Clamp01(liquidColumnHeight);
  int slots = std::max(bottleSlotCount, 1);
  // Uses the true count, not layerCount, which is held at 1 or more, so four empty colours write a
  // fill of 0.
  Vector4 frac = BuildLayerFracFromRemaining(count);
  float fill = count > 0 ? Mathf::Clamp01(h * static_cast<float>(count) / static_cast<float>(slots)) : 0.f;
  if (!_clonedLiquidMaterial) return;
  Write(frac, fill, 0.f);
  lastPourProgress_ = 0.f;
}

void WaterSortLiquidTest::GenerateRuntimeLiquidMaterialFromSource() {
  if (!liquidSourceMaterial) return;
  if (!FindRenderer()) return;
  // Comes after both checks, so a call without source or renderer keeps the clone already in use.
  DisposeClonedLiquidMaterial();
  _clonedLiquidMaterial = liquidSourceMaterial->Clone();
  _clonedLiquidMaterial->name = liquidSourceMaterial->name + " (Instance)";
  liquidSpriteRenderer->sharedMaterial = _clonedLiquidMaterial;
}

// Can be called repeatedly. A material that someone else has since put on the renderer is left
// there.
void WaterSortLiquidTest::DisposeClonedLiquidMaterial() {
  if (!_clonedLiquidMaterial) return;
  // The renderer no longer shows a material that is gone.
  if (liquidSpriteRenderer && liquidSpriteRenderer->sharedMaterial == _clonedLiquidMaterial)
    liquidSpriteRenderer->sharedMaterial.reset();
  _clonedLiquidMaterial.reset();
}
