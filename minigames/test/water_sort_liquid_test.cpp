// The water-sort bottle: pour progress, layer shares, fill and tilt by rotation; manual mode;
// taking the visible colours; the working copy of the material.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "minigames/WaterSortLiquidTest.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"

using Engine::Vector4;

namespace {

// Each test gets an active bottle carrying the component and a child with the sprite renderer.
// Tests change the component's fields, call Apply or step the driver, and read the result from the
// cloned material.
class WaterSortLiquidTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset is static and so acts on state shared between tests; TearDown repeats it so that
    // no object reaches the next test.
    Engine::FrameDriver::Reset();
    Engine::Ref<Engine::GameObject> go = Engine::GameObject::Create("Bottle");
    bottle = go.Get();
    bottle->SetActive(false);  // settings first, as a scene sets them before the component wakes
    Engine::Ref<Engine::GameObject> liquid = Engine::GameObject::Create("Liquid");
    // The child must hang below the bottle before activation, since the component finds this
    // renderer without being given it.
    liquid->transform()->SetParent(bottle->transform(), false);
    renderer = liquid->AddComponent<Engine::SpriteRenderer>().Get();
    source = std::make_shared<Engine::Material>("Custom/Liquid");
    source->name = "Liquid";
    liquidComponent = bottle->AddComponent<WaterSortLiquidTest>().Get();
    liquidComponent->liquidSourceMaterial = source;
    bottle->SetActive(true);
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }

  // Calls Apply directly, so the new angle reaches the material without a frame being stepped.
  void Rotate(float degrees) {
    bottle->transform()->SetEulerAngles(Engine::Vector3(0.f, 0.f, degrees));
    liquidComponent->Apply();
  }
  // Valid only while the component lives, because it dereferences the component's own clone.
  Engine::Material& material() { return *liquidComponent->clonedLiquidMaterial(); }

  Engine::FrameDriver driver;
  Engine::GameObject* bottle = nullptr;
  Engine::SpriteRenderer* renderer = nullptr;
  std::shared_ptr<Engine::Material> source;
  WaterSortLiquidTest* liquidComponent = nullptr;
};

void ExpectVector(Vector4 v, Vector4 want) {
  EXPECT_NEAR(v.x, want.x, 1e-5f);
  EXPECT_NEAR(v.y, want.y, 1e-5f);
  EXPECT_NEAR(v.z, want.z, 1e-5f);
  EXPECT_NEAR(v.w, want.w, 1e-5f);
}

TEST_F(WaterSortLiquidTestTest, WorksOnACopyShownByTheChildRenderer) {
  ASSERT_TRUE(liquidComponent->clonedLiquidMaterial());
  EXPECT_NE(liquidComponent->clonedLiquidMaterial(), source);
  EXPECT_EQ(renderer->sharedMaterial, liquidComponent->clonedLiquidMaterial());
  EXPECT_EQ(material().name, "Liquid (Instance)");
  EXPECT_EQ(liquidComponent->liquidSpriteRenderer.Get(), renderer);
  EXPECT_TRUE(material().IsKeywordEnabled("LIQUID_BOTTLE"));  // enabling applied it
  EXPECT_FALSE(source->IsKeywordEnabled("LIQUID_BOTTLE"));
  EXPECT_FALSE(source->HasProperty("_LiquidFill"));
  // Destruction takes effect at once and liquidComponent must not be used after it, so the last
  // check goes through the renderer, which belongs to the child.
  Engine::Object::DestroyImmediate(liquidComponent);
  EXPECT_FALSE(renderer->sharedMaterial);
}

// Expected values follow from a pour range of -120 to -145 degrees: -126.25 is 6.25 of 25 degrees,
// so progress is 0.25. One of four layers is then gone, the other three share the column equally
// and fill is 0.75. Past -145 progress stays 1.
TEST_F(WaterSortLiquidTestTest, RotationDrivesPourLayersFillAndTilt) {
  struct Case {
    float euler;  // as the transform is given it
    float angle, progress;
    Vector4 frac;
    // Tilt is the negated angle times a scale, at most 85. While nothing is poured the scale is
    // 0.265 at 20 degrees and 0.38 at 60 and 120. During the pour it grows by 0.45 × progress, so
    // 0.25 gives 0.4925. At -145 the product 145 × 0.83 is about 120 and the limit applies.
    float fill, tilt;
  };
  for (const Case& c : std::vector<Case>{
           {0.f, 0.f, 0.f, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f, 0.f},
           {-20.f, -20.f, 0.f, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f, 20.f * (0.15f + (0.38f - 0.15f) * 0.5f)},
           {240.f, -120.f, 0.f, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f, 120.f * 0.38f},
           {-126.25f, -126.25f, 0.25f, {1.f / 3, 1.f / 3, 1.f / 3, 0.f}, 0.75f, 126.25f * 0.4925f},
           {-132.5f, -132.5f, 0.5f, {0.5f, 0.5f, 0.f, 0.f}, 0.5f, 132.5f * 0.605f},
           {-145.f, -145.f, 1.f, {0.f, 0.f, 0.f, 0.f}, 0.f, 85.f},
           {-170.f, -170.f, 1.f, {0.f, 0.f, 0.f, 0.f}, 0.f, 85.f},
           {60.f, 60.f, 0.f, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f, -60.f * 0.38f},
       }) {
    Rotate(c.euler);
    SCOPED_TRACE(c.euler);
    // The sampled angle is signed: the transform's 240 has to come out as -120, or it would not be
    // read as the start of the pour.
    EXPECT_NEAR(liquidComponent->LastSampledAngleDeg(), c.angle, 1e-3f);
    EXPECT_NEAR(liquidComponent->LastPourProgress(), c.progress, 1e-4f);
    ExpectVector(material().GetVector("_LayerFrac"), c.frac);
    EXPECT_NEAR(material().GetFloat("_LiquidFill"), c.fill, 1e-4f);
    EXPECT_NEAR(material().GetFloat("_LiquidTiltAngle"), std::fmin(c.tilt, 85.f), 1e-2f);
    // These two stay fixed in each row, even at full progress: the pour reaches the shader through
    // the layer shares and _LiquidFill alone.
    EXPECT_FLOAT_EQ(material().GetFloat("_PourProgress"), 0.f);
    EXPECT_FLOAT_EQ(material().GetFloat("_LiquidFillAmount"), 1.f);
  }
  // 132.5 × 0.605 is about 80.2: under the limit.
  Rotate(-132.5f);
  EXPECT_NEAR(material().GetFloat("_LiquidTiltAngle"), 80.16f, 0.01f);
}

TEST_F(WaterSortLiquidTestTest, ColumnHeightSlotsAndColoursReachTheShader) {
  liquidComponent->layerCount = 2;
  // Above the range on purpose; it must arrive as 1.
  liquidComponent->liquidFillAmount = 3.f;
  liquidComponent->SetLiquidColumnHeight(0.5f);
  ExpectVector(material().GetVector("_LayerFrac"), {0.5f, 0.5f, 0.f, 0.f});
  // Fill is column height × layers / slots, here 0.5 × 2 / 4 = 0.25, while the shares divide only
  // the liquid present and so still add up to 1.
  EXPECT_NEAR(material().GetFloat("_LiquidFill"), 0.5f * 2.f / 4.f, 1e-6f);
  EXPECT_FLOAT_EQ(material().GetFloat("_LiquidFillAmount"), 1.f);
  EXPECT_FLOAT_EQ(material().GetColor("_LiquidColor2").b, 0.9f);
  liquidComponent->SetLiquidColumnHeightValue(7.f);  // stored clamped, shown at the next Apply
  EXPECT_FLOAT_EQ(liquidComponent->LiquidColumnHeight(), 1.f);
  // Still the value from before the call, since this setter does not touch the material, unlike
  // SetLiquidColumnHeight.
  EXPECT_NEAR(material().GetFloat("_LiquidFill"), 0.25f, 1e-6f);
  liquidComponent->bottleSlotCount = 0;  // counts as one
  liquidComponent->layerCount = 9;       // four at most
  liquidComponent->Apply();
  // With the stored height of 1 the formula gives 1 × 4 / 1 = 4, which is limited to a full
  // bottle.
  EXPECT_FLOAT_EQ(material().GetFloat("_LiquidFill"), 1.f);
  ExpectVector(material().GetVector("_LayerFrac"), {0.25f, 0.25f, 0.25f, 0.25f});
}

// Equal ends leave no range to divide by. Progress is then 1 at the angle itself and 0 on both
// sides, so turning further to -150 gives 0, where a real range would stay at 1.
TEST_F(WaterSortLiquidTestTest, EqualPourAnglesJumpAtThatAngleOnly) {
  liquidComponent->pourStartAngleDeg = -130.f;
  liquidComponent->pourEndAngleDeg = -130.f;
  EXPECT_FLOAT_EQ(liquidComponent->EvaluatePourAngleT(-129.9f), 0.f);
  EXPECT_FLOAT_EQ(liquidComponent->EvaluatePourAngleT(-130.f), 1.f);
  EXPECT_FLOAT_EQ(liquidComponent->EvaluatePourAngleT(-150.f), 0.f);
}

TEST_F(WaterSortLiquidTestTest, ManualModeTakesPouredLayersAndTiltAsGiven) {
  liquidComponent->driveLiquidFromRotation = false;
  struct Case {
    int poured;
    Vector4 frac;
    float fill;
  };
  // Fill is the layers left over four slots: 1 poured leaves 3 / 4. Counts outside 0 to 4 act as
  // the nearest end, so 5 empties the bottle and -2 leaves it full.
  for (const Case& c : std::vector<Case>{{0, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f},
                                         {1, {1.f / 3, 1.f / 3, 1.f / 3, 0.f}, 0.75f},
                                         {3, {1.f, 0.f, 0.f, 0.f}, 0.25f},
                                         {5, {0.f, 0.f, 0.f, 0.f}, 0.f},
                                         {-2, {0.25f, 0.25f, 0.25f, 0.25f}, 1.f}}) {
    liquidComponent->pouredBlockCount = c.poured;
    liquidComponent->tiltAngleDegrees = 120.f;  // not clamped in manual mode
    liquidComponent->Apply();
    SCOPED_TRACE(c.poured);
    ExpectVector(material().GetVector("_LayerFrac"), c.frac);
    EXPECT_NEAR(material().GetFloat("_LiquidFill"), c.fill, 1e-6f);
    EXPECT_FLOAT_EQ(material().GetFloat("_LiquidTiltAngle"), 120.f);
    EXPECT_FLOAT_EQ(liquidComponent->LastPourProgress(), 0.f);
  }
  // Manual mode leaves the frames alone: rotating changes nothing until the next Apply.
  bottle->transform()->SetEulerAngles(Engine::Vector3(0.f, 0.f, -140.f));
  driver.Step(0.02);
  EXPECT_FLOAT_EQ(material().GetFloat("_LiquidTiltAngle"), 120.f);
}

TEST_F(WaterSortLiquidTestTest, RotationModeFollowsEachFrame) {
  bottle->transform()->SetEulerAngles(Engine::Vector3(0.f, 0.f, -132.5f));
  driver.Step(0.02);
  EXPECT_NEAR(liquidComponent->LastPourProgress(), 0.5f, 1e-4f);
  // The bottle is still turned by -132.5 about z, so an angle of 0 proves that the other axis is
  // read.
  liquidComponent->rotationAxis = RotationAxisOption::LocalX;  // reads x, which is 0
  driver.Step(0.02);
  EXPECT_NEAR(liquidComponent->LastSampledAngleDeg(), 0.f, 1e-4f);
}

TEST_F(WaterSortLiquidTestTest, VisibleColoursBecomeTheLayers) {
  // Visibility goes by alpha: the second colour is a full green but its 0.01 hides it, while 0.5
  // counts as visible.
  Engine::Color red{1, 0, 0, 1}, clear{0, 1, 0, 0.01f}, blue{0, 0, 1, 1}, white{1, 1, 1, 0.5f};
  // Set to values other than zero so that the reset done by the sync can be seen.
  liquidComponent->tiltAngleDegrees = 30.f;
  liquidComponent->pouredBlockCount = 2;
  liquidComponent->SyncFromLayerDisplayColors(red, clear, blue, white);
  EXPECT_FALSE(liquidComponent->driveLiquidFromRotation);
  EXPECT_EQ(liquidComponent->layerCount, 3);
  EXPECT_EQ(liquidComponent->pouredBlockCount, 0);
  EXPECT_FLOAT_EQ(liquidComponent->tiltAngleDegrees, 0.f);
  // Fields count from 0. With the second colour dropped, red, blue and white take fields 0, 1 and
  // 2.
  EXPECT_FLOAT_EQ(liquidComponent->liquidColor1.b, 1.f);  // blue moved down
  EXPECT_FLOAT_EQ(liquidComponent->liquidColor3.a, 0.f);  // the fourth field cleared
  ExpectVector(material().GetVector("_LayerFrac"), {1.f / 3, 1.f / 3, 1.f / 3, 0.f});
  EXPECT_NEAR(material().GetFloat("_LiquidFill"), 0.75f, 1e-6f);
  EXPECT_FLOAT_EQ(material().GetColor("_LiquidColor2").a, 0.5f);
  liquidComponent->SyncFromLayerDisplayColors(clear, clear, clear, clear);
  // The layer count does not go below 1, so an empty bottle is recognised by its zero shares and
  // zero fill, not by the count.
  EXPECT_EQ(liquidComponent->layerCount, 1);
  ExpectVector(material().GetVector("_LayerFrac"), {0.f, 0.f, 0.f, 0.f});
  EXPECT_FLOAT_EQ(material().GetFloat("_LiquidFill"), 0.f);
}

// Angles are brought into the range above -180 up to and including 180: 240 - 360 = -120 and -200
// + 360 = 160. A null transform reads as 0.
TEST(WaterSortLiquidStaticsTest, AnglesAndSegments) {
  EXPECT_FLOAT_EQ(WaterSortLiquidTest::NormalizeEulerDegrees(240.f), -120.f);
  EXPECT_FLOAT_EQ(WaterSortLiquidTest::NormalizeEulerDegrees(-200.f), 160.f);
  EXPECT_FLOAT_EQ(WaterSortLiquidTest::NormalizeEulerDegrees(180.f), 180.f);
  EXPECT_FLOAT_EQ(WaterSortLiquidTest::GetEulerOnAxis(nullptr, RotationAxisOption::LocalZ, true), 0.f);
  Vector4 frac;
  // A start value that no fill can have, so an output left unwritten would show.
  float fill = -1.f;
  // Progress 0.625 of 4 layers pours 2.5 and leaves 1.5: one whole layer and a half one. Their
  // shares are 1 / 1.5 and 0.5 / 1.5, and fill is 1.5 of 4 slots.
  WaterSortLiquidTest::BuildPourSegmentedFracAndFill(0.625f, 4, 1.f, 4, frac, fill);  // p = 2.5
  ExpectVector(frac, {2.f / 3, 1.f / 3, 0.f, 0.f});
  EXPECT_NEAR(fill, 1.5f / 4.f, 1e-6f);
  WaterSortLiquidTest::BuildPourSegmentedFracAndFill(0.5f, 0, 1.f, 4, frac, fill);  // one layer at least
  ExpectVector(frac, {1.f, 0.f, 0.f, 0.f});
  EXPECT_NEAR(fill, 0.5f / 4.f, 1e-6f);
  ExpectVector(WaterSortLiquidTest::BuildLayerFracFromRemaining(2), {0.5f, 0.5f, 0.f, 0.f});
  auto curve = WaterSortLiquidTest::DefaultLiquidTiltMaxScaleVsPourProgress();
  // Halfway between 0.38 and 0.83; an input past the end holds the last value.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.605f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(2.f), 0.83f, 1e-6f);
}

}  // namespace
