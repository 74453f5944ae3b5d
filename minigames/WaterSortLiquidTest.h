#pragma once
// Drives the liquid of one water-sort bottle: up to four coloured layers, the height of the
// liquid column, its surface tilt and the pour of layers out of the top, written to a working
// copy of a liquid material on the bottle's sprite renderer. In rotation mode (the default) the
// bottle's own rotation sets how far the pour has gone; in manual mode the caller sets the layers
// poured out and the tilt. It draws nothing itself. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Vector4.h"

enum class RotationAxisOption : int32_t { LocalX = 0, LocalY = 1, LocalZ = 2 };

class WaterSortLiquidTest : public Engine::Component {
 public:
  // Shader interface.
  static constexpr const char* KwLiquidBottle = "LIQUID_BOTTLE";
  static constexpr const char* LiquidColor0Id = "_LiquidColor0";
  static constexpr const char* LiquidColor1Id = "_LiquidColor1";
  static constexpr const char* LiquidColor2Id = "_LiquidColor2";
  static constexpr const char* LiquidColor3Id = "_LiquidColor3";
  static constexpr const char* LayerFracId = "_LayerFrac";
  static constexpr const char* LiquidFillId = "_LiquidFill";
  static constexpr const char* LiquidFillAmountId = "_LiquidFillAmount";
  static constexpr const char* LiquidTiltAngleId = "_LiquidTiltAngle";
  static constexpr const char* PourProgressId = "_PourProgress";

  // Settings.
  Engine::Ref<Engine::SpriteRenderer> liquidSpriteRenderer;
  std::shared_ptr<Engine::Material> liquidSourceMaterial;
  int32_t layerCount = 4;
  Engine::Color liquidColor0{0.85f, 0.2f, 0.15f, 1.f};
  Engine::Color liquidColor1{0.2f, 0.75f, 0.25f, 1.f};
  Engine::Color liquidColor2{0.25f, 0.35f, 0.9f, 1.f};
  Engine::Color liquidColor3{0.95f, 0.85f, 0.2f, 1.f};
  float liquidColumnHeight = 1.f;
  int32_t bottleSlotCount = 4;
  float liquidFillAmount = 1.f;
  bool driveLiquidFromRotation = true;
  RotationAxisOption rotationAxis = RotationAxisOption::LocalZ;
  bool useWorldEulerAngles = true;
  float initialAngleDeg = 0.f;
  bool invertLiquidTiltAngle = true;
  float liquidTiltScaleAtMinAngle = 0.15f;
  std::optional<Engine::AnimationCurve> liquidTiltMaxScaleVsPourProgress = DefaultLiquidTiltMaxScaleVsPourProgress();
  float liquidTiltAngleRangeForScale = 40.f;
  float pourStartAngleDeg = -120.f;
  float pourEndAngleDeg = -145.f;
  float tiltAngleDegrees = 0.f;
  int32_t pouredBlockCount = 0;

  float LastSampledAngleDeg() const { return lastSampledAngleDeg_; }
  float LastPourProgress() const { return lastPourProgress_; }
  float LiquidColumnHeight() const { return liquidColumnHeight; }
  // Stored clamped to 0..1; the material changes at the next Apply.
  void SetLiquidColumnHeightValue(float height) { liquidColumnHeight = Engine::Mathf::Clamp01(height); }
  const std::shared_ptr<Engine::Material>& clonedLiquidMaterial() const { return _clonedLiquidMaterial; }

  void Apply();
  void SetLiquidColumnHeight(float height01);
  void GenerateRuntimeLiquidMaterialFromSource();
  void SyncFromLayerDisplayColors(Engine::Color c0, Engine::Color c1, Engine::Color c2, Engine::Color c3);
  // The engine's reset of the component's settings: finds the renderer among the children.
  void Reset();

  static float GetEulerOnAxis(const Engine::Transform* t, RotationAxisOption axis, bool worldSpace);
  static float GetLocalEulerOnAxis(const Engine::Transform* t, RotationAxisOption axis) { return GetEulerOnAxis(t, axis, false); }

  float EvaluatePourAngleT(float angle) const;
  static void BuildPourSegmentedFracAndFill(float progress, int32_t layerCount, float height, int32_t bottleSlots,
                                            Engine::Vector4& frac, float& fill);
  static Engine::Vector4 BuildLayerFracFromRemaining(int32_t remaining);
  static float NormalizeEulerDegrees(float degrees);
  static Engine::AnimationCurve DefaultLiquidTiltMaxScaleVsPourProgress();
  void DisposeClonedLiquidMaterial();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool FindRenderer();
  void Write(const Engine::Vector4& frac, float fill, float tilt);

  std::shared_ptr<Engine::Material> _clonedLiquidMaterial;
  float lastSampledAngleDeg_ = 0.f;
  float lastPourProgress_ = 0.f;
};
