// The small scene and UI components: the hold button on real and frozen time, depth offsets by
// sorting order, the terrain roll, the colour sweep's lines, and the order and material setters.
#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ParticleSystemRenderer.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SkeletonAnimation.h"
#include "platform/engine/SortingLayer.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Time.h"
#include "platform/engine/UIText.h"
#include "ui/CanvasRendererColorSync.h"
#include "ui/CityZdepthOffset.h"
#include "ui/CopyMeshRenderMaterial.h"
#include "ui/MakeSort.h"
#include "ui/RecruitBoomSpine.h"
#include "ui/SetChildrenOrder.h"
#include "ui/SetRenderOrder.h"
#include "ui/SetRenderOrderCanvas.h"
#include "ui/TerrainRollUVOffset.h"
#include "ui/UguiButton.h"
#include "ui/UguiColorText.h"

namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

class SceneComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    // The order tests refer to this layer by name, so it has to exist before they run.
    Engine::SortingLayer::Add("CityBuilding");
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  Engine::FrameDriver driver;
};

// A 100 x 100 hold button at (50, 50) on a canvas, with an event system; counts its events.
struct HoldButton {
  // The time scale is static and outlives this object, so the test using it has to restore it.
  explicit HoldButton(float timeScale = 1.f) {
    Engine::Time::timeScale = timeScale;
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<Engine::UI::Canvas>();
    canvas->AddComponent<Engine::EventSystems::GraphicRaycaster>();
    auto go = GameObject::Create("button");
    // The button sits under the canvas that carries the raycaster, and presses reach it through
    // the event system rather than by direct calls.
    go->transform()->SetParent(canvas->transform());
    go->transform()->SetPosition(Vector3(50, 50, 0));
    go->AddComponent<Engine::RectTransform>()->sizeDelta = Vector2(100, 100);
    go->AddComponent<Engine::UI::Image>();
    button = go->AddComponent<UguiButton>();
    // The listeners capture this, so a HoldButton must not be copied or moved once it is built.
    button->onClick.AddListener([this] { events.push_back("click"); });
    button->onHold.AddListener([this] { events.push_back("hold"); });
    button->onHoldUp.AddListener([this] { events.push_back("holdUp"); });
    system = GameObject::Create("events")->AddComponent<Engine::EventSystems::EventSystem>();
  }
  Engine::Ref<UguiButton> button;
  Engine::Ref<Engine::EventSystems::EventSystem> system;
  std::vector<std::string> events;
};

// The hold threshold is half a second of real time. Releasing on the button after 0.3 s gives a
// click; after 0.7 s it gives a hold and then a holdUp, with no click. Releasing away from the
// button gives neither click nor holdUp, though a hold that already fired stays in the list.
TEST_F(SceneComponentsTest, HoldButtonTable) {
  struct Case {
    const char* name;
    float timeScale;
    int holdTenths;  // tenths of a second between press and release
    Vector2 release;
    // What has been recorded just before the release, and after the release plus a further second
    // of frames.
    std::vector<std::string> byRelease, atEnd;
  } cases[] = {
      {"short press", 1.f, 3, {50, 50}, {}, {"click"}},
      {"long press", 1.f, 7, {50, 50}, {"hold"}, {"hold", "holdUp"}},
      {"long press released away", 1.f, 7, {500, 500}, {"hold"}, {"hold"}},
      {"short press released away ends the hold", 1.f, 3, {500, 500}, {}, {}},
      {"frozen game time still holds", 0.f, 7, {50, 50}, {"hold"}, {"hold", "holdUp"}},
      {"frozen game time, short press", 0.f, 3, {50, 50}, {}, {"click"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::FrameDriver::Reset();
    driver.Step(0.05);
    HoldButton b(c.timeScale);
    // Gives the new button a frame of its own before the press.
    driver.Step(0.05);
    b.system->PointerDown(0, Vector2(50, 50));
    for (int tenth = 1; tenth <= c.holdTenths; ++tenth) {
      driver.Step(0.1);
      // Four steps make 0.4 s, the last point before the threshold. The rows lasting three tenths
      // never get here.
      if (tenth == 4) {
        EXPECT_TRUE(b.events.empty());  // not yet half a second
      }
    }
    EXPECT_EQ(b.events, c.byRelease);
    b.system->PointerUp(0, c.release);
    // Ten steps cover a full second, longer than the threshold, so a press released early but
    // still being timed would show up as a late hold.
    for (int i = 0; i < 10; ++i) driver.Step(0.1);  // nothing more comes later
    EXPECT_EQ(b.events, c.atEnd);
    EXPECT_FALSE(b.button->holdFlag);
  }
  // The last rows leave game time frozen, which would stop anything in later tests that runs on
  // it.
  Engine::Time::timeScale = 1.f;
}

// The offset is minus the order divided by 100: order 100 gives z -1 and order -50 gives 0.5. With
// the camera looking along +z, a smaller z is nearer, so a higher order ends up in front.
TEST_F(SceneComponentsTest, CityZdepthOffsetMovesBySortingOrderTowardTheCamera) {
  auto cam = GameObject::Create("CityCamera");  // looks along +z
  auto root = GameObject::Create("building");
  struct Case {
    int order;
    float z;
  } cases[] = {{100, -1.f}, {0, 0.f}, {-50, 0.5f}};
  std::vector<Engine::Ref<GameObject>> parts;
  for (const auto& c : cases) {
    auto part = GameObject::Create("part");
    part->transform()->SetParent(root->transform());
    part->AddComponent<Engine::SpriteRenderer>()->sortingOrder = c.order;
    parts.push_back(part);
  }
  // Added once all the parts are children of the root and have their orders.
  root->AddComponent<CityZdepthOffset>();
  driver.Step(0.1);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(parts[i]->transform()->position().z, cases[i].z, 1e-5f);
}

// The delay is how long the roll lasts, not a wait before it starts. Forty steps run for 4 s, but
// the offset stops at 2 s x 0.5 = 1 instead of reaching 2.
TEST_F(SceneComponentsTest, TerrainRollStopsAfterItsDelay) {
  auto go = GameObject::Create("terrain");
  auto* sprite = go->AddComponent<Engine::SpriteRenderer>().Get();
  auto shared = std::make_shared<Engine::Material>("terrain");
  sprite->sharedMaterial = shared;
  auto roll = go->AddComponent<TerrainRollUVOffset>();
  roll->delayTime = 2.f;
  roll->rollSpeed = 0.5f;
  for (int i = 0; i < 40; ++i) driver.Step(0.1);
  ASSERT_TRUE(roll->TerrainRollMaterial);
  // One frame adds 0.05, so the tolerance allows the roll to stop a single frame early or late.
  EXPECT_NEAR(roll->TerrainRollMaterial->GetFloat("_Offset"), 1.f, 0.06f);
  EXPECT_EQ(shared->GetFloat("_Offset"), 0.f);  // its own instance, not the shared one
}

TEST_F(SceneComponentsTest, ColorTextSetsLinesOnlyForMoreThanOneLine) {
  for (const char* content : {"one line", "first\nsecond"}) {
    auto go = GameObject::Create("text");
    auto* rect = go->AddComponent<Engine::RectTransform>().Get();
    rect->sizeDelta = Vector2(300, 40);
    // The position and width reappear below as offset_x and w_x.
    rect->anchoredPosition = Vector2(12, 0);
    auto text = go->AddComponent<Engine::UI::Text>();
    text->SetText(content);
    // Lays the text out before the sweep is added, so its lines are already known.
    Engine::UI::Canvas::ForceUpdateCanvases();
    auto sweep = go->AddComponent<UguiColorText>();
    sweep->mat = std::make_shared<Engine::Material>("ktv");
    sweep->ktv = 0.25f;
    for (int i = 0; i < 4; ++i) driver.Step(0.1);
    ASSERT_TRUE(sweep->play);
    auto m = text->material();
    ASSERT_TRUE(m);
    // The text gets its own material instance, so values for one label do not reach others that
    // use the same mat.
    EXPECT_NE(m, sweep->mat);
    EXPECT_EQ(m->GetFloat("offset_x"), 12.f);
    EXPECT_EQ(m->GetFloat("w_x"), 300.f);
    EXPECT_EQ(m->GetFloat("_KtvRate"), 0.25f);
    const bool twoLines = std::string(content).find('\n') != std::string::npos;
    // Tests for presence rather than value, because a property that was never set and one set to
    // zero are different results here.
    EXPECT_EQ(m->HasProperty("_LineCount"), twoLines) << content;
    EXPECT_EQ(m->HasProperty("_Line2YPos"), twoLines) << content;
    if (twoLines) {
      EXPECT_EQ(m->GetFloat("_LineCount"), 2.f);
      // The second line lies one font size below the first, hence the minus sign.
      EXPECT_EQ(m->GetFloat("_Line2YPos"), -static_cast<float>(text->fontSize()));
    }
  }
}

TEST_F(SceneComponentsTest, OrderSettersAndMaterialCopies) {
  auto go = GameObject::Create("thing");
  auto* mesh = go->AddComponent<Engine::MeshRenderer>().Get();
  auto shared = std::make_shared<Engine::Material>("m");
  mesh->sharedMaterial = shared;
  go->AddComponent<Engine::ParticleSystem>();
  auto* particles = go->AddComponent<Engine::ParticleSystemRenderer>().Get();
  particles->sharedMaterial = shared;
  auto child = GameObject::Create("child");
  child->transform()->SetParent(go->transform());
  auto* childRenderer = child->AddComponent<Engine::SpriteRenderer>().Get();
  auto hidden = GameObject::Create("hidden");
  hidden->transform()->SetParent(go->transform());
  auto* hiddenRenderer = hidden->AddComponent<Engine::SpriteRenderer>().Get();
  hidden->SetActive(false);
  go->AddComponent<CopyMeshRenderMaterial>();
  // Checked before any frame: the copies are made as soon as the component is added. Both
  // renderers shared one material and each must now have a different one, with the same shader.
  EXPECT_NE(mesh->sharedMaterial, shared);
  EXPECT_NE(particles->sharedMaterial, shared);
  EXPECT_EQ(mesh->sharedMaterial->shaderName(), "m");
  auto order = go->AddComponent<SetRenderOrder>();
  // Set after the component is added but before the first frame, which is when the value is
  // applied.
  order->sort = 7;
  go->AddComponent<SetChildrenOrder>()->layer_name = "CityBuilding";
  driver.Step(0.1);
  EXPECT_EQ(mesh->sortingOrder, 7);
  EXPECT_EQ(mesh->sortingLayerName(), "CityBuilding");
  EXPECT_EQ(childRenderer->sortingLayerName(), "CityBuilding");
  EXPECT_EQ(hiddenRenderer->sortingLayerName(), "Default");  // inactive descendants are left alone

  auto canvasObject = GameObject::Create("canvas");
  auto* canvas = canvasObject->AddComponent<Engine::UI::Canvas>().Get();
  // Despite its name, layer sets the canvas's sorting order; the sorting layer itself becomes
  // CityBuilding without being asked for here.
  canvasObject->AddComponent<SetRenderOrderCanvas>()->layer = 4;
  GameObject::Create("bare")->AddComponent<SetRenderOrderCanvas>();  // no canvas: nothing happens
  auto sorted = GameObject::Create("sorted");
  auto* sortedMesh = sorted->AddComponent<Engine::MeshRenderer>().Get();
  auto makeSort = sorted->AddComponent<MakeSort>();
  makeSort->sort = -3;
  // Opened before the object without a mesh is created, so the message is caught whether it is
  // logged on adding or in the following frame.
  Engine::LogCapture log;
  GameObject::Create("no mesh")->AddComponent<MakeSort>();  // expects a mesh renderer: logged
  driver.Step(0.1);
  EXPECT_EQ(canvas->sortingOrder, 4);
  EXPECT_EQ(canvas->sortingLayerName(), "CityBuilding");
  EXPECT_EQ(sortedMesh->sortingOrder, -3);
  EXPECT_TRUE(log.Contains("has no mesh renderer"));
}

TEST_F(SceneComponentsTest, ColorSyncAndSpineRestart) {
  auto target = GameObject::Create("target")->AddComponent<Engine::UI::Image>();
  auto go = GameObject::Create("follower");
  go->AddComponent<Engine::UI::Image>();
  auto sync = go->AddComponent<CanvasRendererColorSync>();
  sync->target = target;
  // Set after the follower is linked, so it has to pick up a change made while running.
  target->canvasRenderer()->SetColor(Engine::Color::red);
  driver.Step(0.1);
  driver.Step(0.1);
  EXPECT_EQ(go->GetComponent<Engine::UI::CanvasRenderer>()->GetColor().r, 1.f);
  // Red and white both have a red channel of 1; only the green channel shows that the colour was
  // really copied.
  EXPECT_EQ(go->GetComponent<Engine::UI::CanvasRenderer>()->GetColor().g, 0.f);

  auto spine = GameObject::Create("boom");
  auto* skeleton = spine->AddComponent<Engine::SkeletonAnimation>().Get();
  // A looping animation is already playing, so the checks below show that it is replaced by
  // "idle", played once, as soon as the component is added and without a frame.
  skeleton->AnimationState.SetAnimation(0, "burst", true);
  auto boom = spine->AddComponent<RecruitBoomSpine>();
  ASSERT_TRUE(skeleton->AnimationState.GetCurrent(0));
  EXPECT_EQ(skeleton->AnimationState.GetCurrent(0)->animation, "idle");
  EXPECT_FALSE(skeleton->AnimationState.GetCurrent(0)->loop);
  boom->SetEnabled(false);
  boom->SetEnabled(true);
  // One clear comes from adding the component and one from enabling it again, so each time it is
  // enabled the animation starts afresh.
  EXPECT_EQ(skeleton->AnimationState.clearCount(), 2);
}

}  // namespace
