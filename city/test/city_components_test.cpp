// The small city components and the two data assets.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "city/components/AnimatorRandomLoopTrigger.h"
#include "city/components/Bubble.h"
#include "city/CityLua.h"
#include "city/components/CityPositionHelper.h"
#include "city/components/CityPositionManager.h"
#include "city/components/DecorateResConfig.h"
#include "city/components/ExtractAnimationClipInfo.h"
#include "city/components/PositionRecorder.h"
#include "city/components/PuzzleRole.h"
#include "city/components/ResourceFlyAnimConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Transform.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"

namespace Halvorn::City {
namespace {

using Engine::GameObject;
using Engine::Ref;
using Engine::Vector3;

// Exercises the small city components on engine objects, then the curve point and the two data
// assets without the fixture. Component tests create an object, often inactive so that its fields
// are set before it wakes, and step the frame driver or call the component directly. Asset tests
// parse JSON into a DataAsset and read it from C++ or through Lua, where nested values are views
// that write through to the asset. The component types have to be registered before an asset is
// created by name.
class CityComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame driver keeps static state, so it is reset on both sides of a test to stop objects
    // of one test being stepped in the next.
    Engine::FrameDriver::Reset();
    RegisterCityComponents();
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  Engine::FrameDriver driver;
};

TEST_F(CityComponentsTest, RandomLoopTriggerFiresEachEntryAfterItsOwnWait) {
  Ref<GameObject> go = GameObject::Create("bird");
  go->SetActive(false);
  auto loop = go->AddComponent<AnimatorRandomLoopTrigger>();
  // Each entry holds the trigger, the shortest and longest wait, and the play time. Equal wait
  // bounds take the chance out of the test, and setting the list while the object is inactive lets
  // the first wait already use it.
  loop->triggerInfos = {{"A", 1.f, 1.f, 0.5f}, {"B", 2.f, 2.f, 0.25f}};
  go->SetActive(true);
  auto animator = go->GetComponent<Engine::Animator>();
  ASSERT_NE(animator, nullptr) << "an animator is added when missing";
  std::vector<std::pair<int, std::string>> fired;
  for (int frame = 1; frame <= 20; ++frame) {
    // Remembering the size before the step picks out the triggers fired in this frame, which gives
    // each one its frame number.
    size_t before = animator->firedTriggers.size();
    driver.Step(0.25f);
    for (size_t i = before; i < animator->firedTriggers.size(); ++i) fired.push_back({frame, animator->firedTriggers[i]});
  }
  // A after 1 s; B after A's 0.5 s play and B's 2 s wait; A again after B's play (0.25 s, seen
  // at the next quarter) and A's 1 s wait.
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::string>>{{4, "A"}, {14, "B"}, {19, "A"}}));
  // At 0.25 s a frame, A fires in frame 4, B 2.5 s or 10 frames later in 14, and A again 1.25 s or
  // 5 frames later in 19. Frame 20 is still within A's 0.5 s play, yet the index already points at
  // B: it moves on when a trigger fires, not when its play ends.
  EXPECT_EQ(loop->triggerIndex, 1);
}

TEST_F(CityComponentsTest, RandomLoopTriggerWaitsWithinTheSpanAndAnEmptyListFiresNothing) {
  Ref<GameObject> go = GameObject::Create("bird");
  auto loop = go->AddComponent<AnimatorRandomLoopTrigger>();
  loop->triggerInfos = {{"A", 2.f, 3.f, 0.f}};
  for (int i = 0; i < 50; ++i) {
    // Each call draws a new wait and starts the clock again at zero, so it can be repeated without
    // any frame in between.
    loop->SetStageTime();
    EXPECT_GE(loop->stageTime, 2.f);
    EXPECT_LE(loop->stageTime, 3.f);
    EXPECT_EQ(loop->passedTime, 0.f);
  }
  loop->triggerInfos.clear();
  // The index is left pointing past the emptied list. Both the frame update and SetStageTime have
  // to notice the empty list before they use the index.
  loop->triggerIndex = 3;
  for (int i = 0; i < 5; ++i) driver.Step(1.f);
  loop->SetStageTime();
  EXPECT_TRUE(go->GetComponent<Engine::Animator>()->firedTriggers.empty());
}

TEST_F(CityComponentsTest, BubbleDragIsNoClick) {
  Ref<GameObject> go = GameObject::Create("bubble");
  auto bubble = go->AddComponent<Bubble>();
  Engine::PointerEventData e;
  // Only the start of a drag takes the click away; OnDrag alone leaves the event eligible, so the
  // order of these two calls matters.
  bubble->OnDrag(e);
  EXPECT_TRUE(e.eligibleForClick);
  bubble->OnBeginDrag(e);
  EXPECT_FALSE(e.eligibleForClick);
}

// Through the stage: a bubble with a button on a canvas, pressed, dragged and released on it.
TEST_F(CityComponentsTest, DraggingABubbleOnTheStageNeverClicksIt) {
  // A move from 50 to 90 is far enough to begin a drag, while 4 px is not, so the nudge still
  // clicks. The plain button shows that the release at 90 is still on the button and that without
  // a Bubble even a real drag ends in a click.
  struct Case {
    const char* name;
    bool bubble;
    Engine::Vector2 moveTo;
    int clicks;
  } cases[] = {
      {"bubble dragged", true, {90.f, 50.f}, 0},
      {"bubble nudged below the threshold", true, {54.f, 50.f}, 1},
      {"plain button dragged", false, {90.f, 50.f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<Engine::UI::Canvas>();
    canvas->AddComponent<Engine::EventSystems::GraphicRaycaster>();
    auto go = GameObject::Create("bubble");
    go->transform()->SetParent(canvas->transform());
    go->transform()->SetPosition({50.f, 50.f, 0.f});
    go->AddComponent<Engine::RectTransform>()->sizeDelta = {100.f, 100.f};
    go->AddComponent<Engine::UI::Image>();
    int clicks = 0;
    // The listener holds a reference to a local of this loop pass, so the canvas with its button
    // has to be gone before the pass ends.
    go->AddComponent<Engine::UI::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    if (c.bubble) go->AddComponent<Bubble>();
    auto events = GameObject::Create("events");
    auto system = events->AddComponent<Engine::EventSystems::EventSystem>();
    system->PointerDown(0, {50.f, 50.f});
    system->PointerMove(0, c.moveTo);
    system->PointerUp(0, c.moveTo);
    EXPECT_EQ(clicks, c.clicks);
    // Destroyed at once, so that the next case does not find a second canvas or event system on
    // the stage.
    Engine::Object::DestroyImmediate(canvas);
    Engine::Object::DestroyImmediate(events);
  }
}

TEST_F(CityComponentsTest, PositionManagerAndHelper) {
  Ref<GameObject> city = GameObject::Create("city");
  Ref<GameObject> other = GameObject::Create("other");
  auto first = city->AddComponent<CityPositionManager>();
  EXPECT_EQ(CityPositionManager::Instance, first);
  auto second = other->AddComponent<CityPositionManager>();
  EXPECT_EQ(CityPositionManager::Instance, second) << "the last one created";

  Ref<GameObject> house = GameObject::Create("house");
  house->transform()->SetParent(city->transform());
  auto helper = house->AddComponent<CityPositionHelper>();
  // The helper finds the manager above it in the hierarchy. Instance already points to second
  // here, so a lookup through Instance would give the wrong city.
  EXPECT_EQ(helper->manager, first);
  house->transform()->SetParent(other->transform());
  EXPECT_EQ(helper->manager, first) << "looked up only when enabled";
  // Enabling is what triggers the lookup, so after a change of parent the component has to be
  // switched off and on to find its new manager.
  helper->SetEnabled(false);
  helper->SetEnabled(true);
  EXPECT_EQ(helper->manager, second);

  first->world2LogicHandler = [](Vector3 p, int32_t w, int32_t h, const std::string&) { return p + Vector3(w, h, 0); };
  EXPECT_EQ(first->world2LogicHandler({1, 1, 0}, 2, 3, "ground"), Vector3(3, 4, 0));
}

TEST_F(CityComponentsTest, PositionRecorderRecordsTheMoveBetweenCalls) {
  Ref<GameObject> go = GameObject::Create("cart");
  auto rec = go->AddComponent<PositionRecorder>();
  go->transform()->SetPosition({2, 0, 1});
  rec->Record();
  // The first call measures from the position the object had when the component was added, here
  // the origin.
  EXPECT_EQ(rec->delta, Vector3(2, 0, 1));
  go->transform()->SetPosition({5, 1, 1});
  rec->Record();
  // Each call stores the difference from startPos and then moves startPos to the current position:
  // (5, 1, 1) less (2, 0, 1) gives (3, 1, 0). Calling again without a move therefore gives zero.
  EXPECT_EQ(rec->delta, Vector3(3, 1, 0));
  rec->Record();
  rec->Record();
  EXPECT_EQ(rec->delta, Vector3::zero);
  EXPECT_EQ(rec->startPos, Vector3(5, 1, 1));
}

TEST_F(CityComponentsTest, AnimatorClipQueries) {
  Ref<GameObject> go = GameObject::Create("npc");
  auto animator = go->AddComponent<Engine::Animator>();
  auto clip = std::make_shared<Engine::AnimationClip>();
  clip->name = "walk";
  clip->length = 1.25f;
  // The key is the animator layer. Layer 1 gets no clips, and the name and time queries throw for
  // it, so a caller has to ask IsThisArrayExist first.
  animator->currentClips[0] = {{clip, 1.f}};
  EXPECT_TRUE(ExtractAnimationClipInfo::IsThisArrayExist(*animator, 0));
  EXPECT_EQ(ExtractAnimationClipInfo::GetFirstAnimatorClipName(*animator, 0), "walk");
  EXPECT_FLOAT_EQ(ExtractAnimationClipInfo::GetFirstAnimatorClipTime(*animator, 0), 1.25f);
  EXPECT_FALSE(ExtractAnimationClipInfo::IsThisArrayExist(*animator, 1));
  EXPECT_THROW(ExtractAnimationClipInfo::GetFirstAnimatorClipName(*animator, 1), std::out_of_range);
  EXPECT_THROW(ExtractAnimationClipInfo::GetFirstAnimatorClipTime(*animator, 1), std::out_of_range);
}

TEST_F(CityComponentsTest, PuzzleRoleCollectsRendererOwnMaterials) {
  auto shared = std::make_shared<Engine::Material>("Puzzle/Piece");
  std::vector<Ref<GameObject>> pieces;
  for (int i = 0; i < 2; ++i) {
    Ref<GameObject> p = GameObject::Create("piece" + std::to_string(i));
    p->AddComponent<Engine::SpriteRenderer>()->sharedMaterial = shared;
    pieces.push_back(p);
  }
  // An object without a renderer is skipped, not stored as null, so the material list can be
  // shorter than the object list and its indices count renderers.
  pieces.push_back(GameObject::Create("no renderer"));
  Ref<GameObject> go = GameObject::Create("puzzle");
  // The materials are collected when the object wakes, so the list of pieces has to be in place
  // before it is activated.
  go->SetActive(false);
  auto role = go->AddComponent<PuzzleRole>();
  role->targeGameList = pieces;
  go->SetActive(true);
  ASSERT_EQ(role->GetMaterialList().size(), 2u);
  EXPECT_NE(role->GetMaterial(0), shared) << "instances, not the shared material";
  EXPECT_NE(role->GetMaterial(0), role->GetMaterial(1));
  EXPECT_EQ(role->GetMaterial(1)->shaderName(), "Puzzle/Piece");
  // The instance also replaces the material on the renderer itself, so a change made through
  // GetMaterial shows on that piece and on no other.
  EXPECT_EQ(pieces[0]->GetComponent<Engine::Renderer>()->sharedMaterial, role->GetMaterial(0));
  EXPECT_THROW(role->GetMaterial(2), std::out_of_range);
  // The index is signed, so a negative one has to be refused as well as one past the end.
  EXPECT_THROW(role->GetMaterial(-1), std::out_of_range);
}

// The point lies at ratio along the line from start to end, then distance units sideways along the
// cross product of the direction and up. Along x with up on z, sideways is -y, so ratio 0 and
// distance 1 give (0, -1, 0). Along y it is +x, so ratio 1 and distance 2 give (2, 3, 0). The
// length of the line does not scale the distance.
TEST(BesselPointTest, ControlPoints) {
  const Vector3 up{0, 0, 1};
  EXPECT_EQ((BesselPoint{0.5f, 0.f}.GetPoint({0, 0, 0}, {4, 2, 0}, up)), Vector3(2, 1, 0));
  // Start and end coincide, so there is no direction to step sideways from; the distance of 3 is
  // ignored and the point itself comes back.
  EXPECT_EQ((BesselPoint{0.7f, 3.f}.GetPoint({1, 1, 1}, {1, 1, 1}, up)), Vector3(1, 1, 1));
  EXPECT_EQ((BesselPoint{0.f, 1.f}.GetPoint({0, 0, 0}, {2, 0, 0}, up)), Vector3(0, -1, 0));
  EXPECT_EQ((BesselPoint{1.f, 2.f}.GetPoint({0, 0, 0}, {0, 3, 0}, up)), Vector3(2, 3, 0));
}

TEST(CityDataAssetTest, DecorationSprites) {
  RegisterCityComponents();
  std::string error;
  auto asset = Engine::DataAsset::Create("DecorateResConfig", nlohmann::json::parse(R"({"resources": [
      {"connection": 5, "sprite": [{"spritePath": {"path": "city/deco/corner"}, "flipX": true}]},
      {"connection": 0, "sprite": []}]})"), error);
  auto deco = std::dynamic_pointer_cast<DecorateResConfig>(asset);
  ASSERT_NE(deco, nullptr) << error;
  ASSERT_EQ(deco->resources.size(), 2u);
  EXPECT_EQ(static_cast<int>(deco->resources[0].connection), 5);
  EXPECT_EQ(deco->resources[0].sprite[0].spritePath.path, "city/deco/corner");
  EXPECT_TRUE(deco->resources[0].sprite[0].flipX);
  // A field left out of the JSON keeps its default, here false.
  EXPECT_FALSE(deco->resources[0].sprite[0].flipY);
  for (const char* bad : {R"({"resources": [{"connection": 16}]})", R"({"resources": [{"sprite": [{"flipX": "yes"}]}]})",
                          R"({"resources": 3})"}) {
    // Cleared for each case, since a message left by the previous one would hide a refusal that
    // gives no reason.
    error.clear();
    EXPECT_EQ(Engine::DataAsset::Create("DecorateResConfig", nlohmann::json::parse(bad), error), nullptr) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(CityDataAssetTest, FlyToAnimationsWithinTheEditorRanges) {
  RegisterCityComponents();
  std::string error;
  auto asset = Engine::DataAsset::Create("ResourceFlyAnimConfig", nlohmann::json::parse(R"({"lines": [
      {"explode": {"angle": 30, "distance": 80, "time": 0.4, "points": [{"ratio": 0.5, "distance": 20}],
                   "ease": 3, "scale": 1.2},
       "waitTime": 0.1,
       "path": {"points": [{"ratio": 0.3, "distance": -40}, {"ratio": 0.8, "distance": 10}], "speed": 900,
                "ease": 5, "scale": 0.8}},
      {"explode": {"time": 25}, "waitTime": -1, "path": {"speed": 0}}]})"), error);
  auto fly = std::dynamic_pointer_cast<ResourceFlyAnimConfig>(asset);
  ASSERT_NE(fly, nullptr) << error;
  ASSERT_EQ(fly->lines.size(), 2u);
  const LineConfig& a = fly->lines[0];
  EXPECT_FLOAT_EQ(a.explode.angle, 30.f);
  EXPECT_FLOAT_EQ(a.explode.points[0].distance, 20.f);
  EXPECT_EQ(a.explode.ease, 3);
  EXPECT_FLOAT_EQ(a.waitTime, 0.1f);
  ASSERT_EQ(a.path.points.size(), 2u);
  EXPECT_FLOAT_EQ(a.path.points[0].distance, -40.f);
  EXPECT_FLOAT_EQ(a.path.speed, 900.f);
  const LineConfig& b = fly->lines[1];
  // Numbers out of range are pulled to the nearest bound and the asset is still created, unlike
  // values of the wrong type: 25 becomes 10, -1 becomes 0 and a speed of 0 becomes 0.01.
  EXPECT_FLOAT_EQ(b.explode.time, 10.f);
  EXPECT_FLOAT_EQ(b.waitTime, 0.f);
  EXPECT_FLOAT_EQ(b.path.speed, 0.01f) << "a flight never has speed zero";
}

TEST(CityDataAssetTest, LuaReadsTheAssetsAndAnimatorQueries) {
  Lua::RegisterEngineLua();
  RegisterCityLua();
  Lua::State lua;
  std::string error;
  auto deco = Engine::DataAsset::Create("DecorateResConfig", nlohmann::json::parse(
      R"({"resources": [{"connection": 9, "sprite": [{"spritePath": {"path": "deco/a"}, "flipY": true}]}]})"), error);
  auto fly = Engine::DataAsset::Create("ResourceFlyAnimConfig", nlohmann::json::parse(
      R"({"lines": [{"waitTime": 2, "path": {"points": [{"ratio": 0.5}], "speed": 40}}]})"), error);
  // The chunk returns a function so that C++ can pass both assets as arguments and take several
  // results back. The list is assigned from a table holding a view of its own first line, so the
  // new contents have to be read before the old ones are dropped.
  auto read = lua.DoString(R"lua(
    return function(deco, fly)
      local r = deco.resources[1]
      local line = fly.lines[1]
      local p = line.path.points[1]:GetPoint(Engine.Vector3(0, 0, 0), Engine.Vector3(4, 0, 0), Engine.Vector3(0, 0, 1))
      local point = Halvorn.BesselPoint.New()
      point.ratio = 1
      line.waitTime = 3
      fly.lines = { line }
      return r.connection == Halvorn.City.Connection.Up + Halvorn.City.Connection.Right, r.sprite[1].spritePath.path,
             r.sprite[1].flipY, line.path.speed, p.x, point:GetPoint(Engine.Vector3(0, 0, 0), Engine.Vector3(0, 2, 0),
             Engine.Vector3(0, 0, 1)).y
    end
  )lua")[0].As<Lua::Function>().Call<std::vector<Lua::Value>>(deco, fly);
  // Connections combine by adding, so the stored 9 equals Up plus Right.
  EXPECT_TRUE(read[0].As<bool>());
  EXPECT_EQ(read[1].As<std::string>(), "deco/a");
  EXPECT_TRUE(read[2].As<bool>());
  EXPECT_FLOAT_EQ(read[3].As<float>(), 40.f);
  // Halfway from 0 to 4 along x is 2. The sideways step would go along y, so the distance missing
  // from the JSON cannot affect this value.
  EXPECT_FLOAT_EQ(read[4].As<float>(), 2.f);
  EXPECT_FLOAT_EQ(read[5].As<float>(), 2.f);
  EXPECT_FLOAT_EQ(std::static_pointer_cast<ResourceFlyAnimConfig>(fly)->lines[0].waitTime, 3.f) << "written back whole";
}

TEST(CityDataAssetTest, LuaWritesThroughNestedValuesToTheAsset) {
  Lua::RegisterEngineLua();
  RegisterCityLua();
  Lua::State lua;
  std::string error;
  auto deco = std::static_pointer_cast<DecorateResConfig>(Engine::DataAsset::Create("DecorateResConfig", nlohmann::json::parse(
      R"({"resources": [{"connection": 1, "sprite": [{"spritePath": {"path": "deco/a"}}]}]})"), error));
  auto fly = std::static_pointer_cast<ResourceFlyAnimConfig>(Engine::DataAsset::Create("ResourceFlyAnimConfig", nlohmann::json::parse(
      R"({"lines": [{"waitTime": 2, "path": {"points": [{"ratio": 0.5}], "speed": 40}}, {"waitTime": 4}]})"), error));
  // The pointer casts above pass null through, so a failed creation is caught here before either
  // asset is used.
  ASSERT_TRUE(deco && fly) << error;
  // Every assignment goes through a chain of views down to the asset's own storage. The view
  // second is taken while the list has two lines and read after it has shrunk to one, which has to
  // raise an error that pcall catches.
  auto write = lua.DoString(R"lua(
    return function(deco, fly)
      fly.lines[1].waitTime = 5
      fly.lines[1].path.points[1].ratio = 0.25
      fly.lines[2].explode.time = 1.5
      local explode = Halvorn.ExplodeConfig.New()
      explode.angle = 30
      fly.lines[2].explode = explode
      deco.resources[1].sprite[1].spritePath.path = "deco/b"
      deco.resources[1].connection = Halvorn.City.Connection.Down
      local waits = {}
      for i, line in ipairs(fly.lines) do waits[i] = line.waitTime end
      local second = fly.lines[2]
      fly.lines = { fly.lines[1] }
      local ok, message = pcall(function() return second.waitTime end)
      return #fly.lines, waits[1], waits[2], ok, message
    end
  )lua")[0].As<Lua::Function>().Call<std::vector<Lua::Value>>(deco, fly);
  EXPECT_FLOAT_EQ(fly->lines[0].waitTime, 5.f);
  EXPECT_FLOAT_EQ(fly->lines[0].path.points[0].ratio, 0.25f);
  // Changing one point's ratio leaves its siblings alone; a binding that rebuilt the path from the
  // written field would lose the speed.
  EXPECT_FLOAT_EQ(fly->lines[0].path.speed, 40.f) << "the rest stays";
  EXPECT_EQ(deco->resources[0].sprite[0].spritePath.path, "deco/b");
  EXPECT_EQ(deco->resources[0].connection, Connection::Down);
  EXPECT_EQ(write[0].As<int>(), 1);
  EXPECT_FLOAT_EQ(write[1].As<float>(), 5.f);
  // The waits were gathered by ipairs before the list shrank, which is why the second line's 4 is
  // still reported next to a length of 1.
  EXPECT_FLOAT_EQ(write[2].As<float>(), 4.f);
  EXPECT_FALSE(write[3].As<bool>()) << "a view of a line that is gone";
  EXPECT_NE(write[4].As<std::string>().find("no longer has this value"), std::string::npos) << write[4].As<std::string>();
  // The second line's explode was replaced whole before the list shrank.
  ASSERT_EQ(fly->lines.size(), 1u);

  // A view outliving its asset's object is an error, not a read of freed memory.
  auto keep = lua.DoString("return function(fly) return fly.lines[1] end")[0].As<Lua::Function>().Call<Lua::Value>(fly);
  // The shared pointer fly still refers to the asset, so the view cannot rely on the pointer being
  // empty; it has to notice that the engine object was destroyed.
  Engine::Object::DestroyImmediate(fly.get());
  // The view makes a round trip through C++ and returns as a global, still bound to the same
  // asset.
  lua.Global("kept", keep);
  auto after = lua.DoString("return pcall(function() return kept.waitTime end)");
  EXPECT_FALSE(after[0].As<bool>());
}

}  // namespace
}  // namespace Halvorn::City
