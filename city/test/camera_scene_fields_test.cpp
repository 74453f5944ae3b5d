// The camera components take the values a scene sets on them before they wake.
#include "city/camera/CameraAreaLimit.h"
#include "city/camera/CameraLua.h"
#include "city/camera/CameraMaxDepth.h"
#include "city/camera/CameraTrackMove.h"
#include "city/test/CameraFixture.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObjectTemplate.h"

namespace Halvorn::CityTest {
namespace {

using Engine::Vector3;

// Builds camera objects from JSON templates and checks that field values arrive before the
// components wake, and that badly shaped values are reported. Parsing and instantiation are
// separate steps: FromJson accepts the text, and the field values are judged when Instantiate
// creates the components. The log is therefore captured around Instantiate and read afterwards.
class SceneFieldsTest : public CameraTest {
 protected:
  static void SetUpTestSuite() { RegisterCameraLua(); }
};

TEST_F(SceneFieldsTest, ATemplateSetsEveryCameraValue) {
  std::string error;
  auto tpl = Engine::GameObjectTemplate::FromJson(R"({
    "name": "CityCamera",
    "transform": {"position": [0, 10, 0], "rotation": [90, 0, 0]},
    "components": [
      {"type": "Engine.Camera"},
      {"type": "Halvorn.City.CameraInertiaMover", "fields": {"ease": 4}},
      {"type": "Halvorn.City.CameraTrackMove", "fields": {
        "decelerationRate": 0.995, "distanceRatio": 2, "logPadding": 3, "useTween": true,
        "baseOffset": {"Left": {"value": 50}, "Top": {"Percent": true, "value": 0.2}},
        "basicTrackSpeed": [10, 20], "addByDistance": [1, 2]}},
      {"type": "Halvorn.City.CameraAreaLimit", "fields": {"Points": [[-5, 0, -5], [5, 0, -5], [5, 0, 5]]}},
      {"type": "Halvorn.City.CameraMaxDepth", "fields": {"FloorPoint": [0, 1, 0], "FloorNormal": [0, 2, 0]}}
    ]})",
                                                  error);
  ASSERT_TRUE(tpl) << error;
  // The capture has to start before Instantiate, since a refused field shows up as a logged error
  // and not as a missing template.
  Engine::LogCapture log;
  auto go = tpl->Instantiate();
  ASSERT_TRUE(go);
  EXPECT_EQ(log.Count("", Engine::LogType::Error), 0);
  auto* glide = go->GetComponent<City::CameraInertiaMover>();
  EXPECT_EQ(glide->ease, Engine::Ease::InQuad);
  auto* track = go->GetComponent<City::CameraTrackMove>();
  EXPECT_EQ(track->decelerationRate, 0.995f);
  EXPECT_EQ(track->distanceRatio, 2.f);
  EXPECT_EQ(track->logPadding, 3.f);
  EXPECT_TRUE(track->useTween);
  EXPECT_EQ(track->mover.Get(), glide) << "the mover uses the glide component already there";
  EXPECT_EQ(track->basicTrackSpeed, Engine::Vector2(10.f, 20.f));
  EXPECT_EQ(track->addByDistance, Engine::Vector2(1.f, 2.f));
  // Woken after its values: the base rectangle uses them.
  EXPECT_EQ(track->baseTrackArea, Engine::Rect::MinMaxRect(50.f, 0.f, 1000.f, 2000.f - 0.2f * 1000.f));
  EXPECT_EQ(go->GetComponent<City::CameraAreaLimit>()->Points.size(), 3u);
  // The camera looks straight down from height 10 at a floor point at height 1, so the floor is 9
  // units away and the limit stays a little short of it. The normal of length 2 does not scale the
  // result.
  EXPECT_NEAR(go->GetComponent<City::CameraMaxDepth>()->MaxDistance, 8.7f, 1e-3f);
}

TEST_F(SceneFieldsTest, AValueOfTheWrongShapeIsRefusedWithItsName) {
  // The shapes refused are an ease number outside the enum, a number for a bool, three numbers for
  // a Vector2, two for a Vector3 and text for a vector.
  struct Case {
    const char* type;
    const char* fields;
  } cases[] = {
      {"Halvorn.City.CameraInertiaMover", R"({"ease": 99})"},
      {"Halvorn.City.CameraDirectMove", R"({"useTween": 1})"},
      {"Halvorn.City.CameraTrackMove", R"({"basicTrackSpeed": [1, 2, 3]})"},
      {"Halvorn.City.CameraAreaLimit", R"({"Points": [[1, 2]]})"},
      {"Halvorn.City.CameraMaxDepth", R"({"FloorNormal": "up"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::string error;
    auto tpl = Engine::GameObjectTemplate::FromJson(
        std::string(R"({"name": "x", "components": [{"type": ")") + c.type + R"(", "fields": )" + c.fields + "}]}",
        error);
    ASSERT_TRUE(tpl) << error;
    // A new capture for each case keeps the count of one from including the refusals of earlier
    // cases.
    Engine::LogCapture log;
    tpl->Instantiate();
    EXPECT_EQ(log.Count("refused", Engine::LogType::Error), 1);
  }
}

}  // namespace
}  // namespace Halvorn::CityTest
