// The engine UI widgets beside the UI package: touches the package claims, images shown by
// resource path, package markup on engine texts, and raycast ordering of 3D objects against UI.
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SortingLayer.h"
#include "platform/ui/GObject.h"
#include "platform/ui/Stage.h"
#include "resources/test/support/BundleFixture.h"
#include "ui/HVImage.h"
#include "ui/HVRawImage.h"
#include "ui/HVText.h"
#include "ui/PhysicsRaycastOrder.h"
#include "ui/PhysicsRaycaster.h"
#include "ui/UguiButton.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using UI::HVImage;
using UI::HVRawImage;
using UI::HVText;

// Touch targets, input state and the builtin sprites are static, so they are reset both before and
// after a test; otherwise a finger or claim left by one test would decide the hits of the next.
class EngineUIWidgetsTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    UIPackage::Stage::ClearTouchTargets();
    Engine::Input::Reset();
    Engine::Input::touchSupported = true;
    // This one-pixel sprite is what HVImage shows while an icon is loading. The icon test compares
    // against this pointer to tell a pending load from a finished one.
    empty = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(1, 1), Engine::Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
    Engine::Resources::AddBuiltin("Empty", empty);
  }
  void TearDown() override {
    Engine::Resources::RemoveBuiltin("Empty");
    UIPackage::Stage::ClearTouchTargets();
    Engine::Input::Reset();
    Engine::Input::touchSupported = true;
    BundleFixture::TearDown();
  }
  // A canvas with an image of 100 x 100 at (50, 50).
  Engine::Ref<HVImage> MakeImage(int sortingOrder = 0) {
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<Engine::UI::Canvas>()->sortingOrder = sortingOrder;
    canvas->AddComponent<Engine::EventSystems::GraphicRaycaster>();
    auto go = GameObject::Create("image");
    go->transform()->SetParent(canvas->transform());
    go->transform()->SetPosition(Vector3(50, 50, 0));
    // The points used by the touch tests lie at most 40 from the centre on either axis, within the
    // half size of 50. A refusal there therefore comes from the claim and not from a miss.
    go->AddComponent<Engine::RectTransform>()->sizeDelta = Vector2(100, 100);
    return go->AddComponent<HVImage>();
  }
  std::shared_ptr<Engine::Sprite> empty;
  // The fixture holds the strong reference. Registering the object as a touch target does not keep
  // it alive, which the mouse test relies on when it resets this pointer.
  std::shared_ptr<UIPackage::GObject> button = std::make_shared<UIPackage::GObject>();
};

// The widget is given a screen point and no finger id, so it has to match the point to a touch and
// then ask whether the package claims that touch. Here (20, 20) leads to finger 3, which is
// claimed, and (70, 70) to finger 4, which is free.
TEST_F(EngineUIWidgetsTest, AFingerOnAPackageObjectIsNotTheImagesButAnotherFingerIs) {
  auto image = MakeImage();
  Engine::Input::SetTouch(3, Vector2(20, 20));
  Engine::Input::SetTouch(4, Vector2(70, 70));
  Engine::Input::BeginFrame();
  UIPackage::Stage::SetTouchTarget(3, button);  // finger 3 is on a package button
  EXPECT_FALSE(image->IsRaycastLocationValid(Vector2(20, 20), nullptr));
  EXPECT_TRUE(image->IsRaycastLocationValid(Vector2(70, 70), nullptr));
  EXPECT_TRUE(image->IsRaycastLocationValid(Vector2(90, 90), nullptr));  // no touch there

  // Added to the same game object, the raw image shares the rectangle and the touches, so the two
  // widgets must answer alike.
  auto raw = image->gameObject()->AddComponent<HVRawImage>();
  EXPECT_FALSE(raw->IsRaycastLocationValid(Vector2(20, 20), nullptr));
  EXPECT_TRUE(raw->IsRaycastLocationValid(Vector2(70, 70), nullptr));
}

TEST_F(EngineUIWidgetsTest, WithAMouseTheImageIsHitOnlyWhereThePackageHasNothing) {
  auto image = MakeImage();
  // Without touch support the position no longer selects a finger; the claim on target 0 decides
  // for the mouse.
  Engine::Input::touchSupported = false;
  auto* system = GameObject::Create("events")->AddComponent<Engine::EventSystems::EventSystem>().Get();
  system->PointerDown(0, Vector2(50, 50));
  EXPECT_EQ(system->lastHit(), image->gameObject());
  UIPackage::Stage::SetTouchTarget(0, button);
  system->PointerDown(0, Vector2(50, 50));
  // The claimed press must clear the hit of the previous press and not merely leave it standing.
  EXPECT_EQ(system->lastHit(), nullptr);
  button.reset();  // the package object went away: nothing claims the mouse
  system->PointerDown(0, Vector2(50, 50));
  EXPECT_EQ(system->lastHit(), image->gameObject());
}

// The two icons differ in size, 2 x 2 and 3 x 3, so the texture width tells which one has arrived.
TEST_F(EngineUIWidgetsTest, IconLoadsThroughTheHelperOnlyWhenAllowed) {
  PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/icons", "Strategy": 2}])");
  PutResource("icons/a.png", Png(2, 2, 0xff0000ffu));
  PutResource("icons/b.png", Png(3, 3, 0x00ff00ffu));
  Pack();
  StartPump();
  auto image = MakeImage();
  image->SetIcon(std::string("icons/a"));
  EXPECT_FALSE(image->icon());  // useResourceLoadHelper is off
  EXPECT_EQ(image->sprite(), nullptr);

  image->useResourceLoadHelper = true;
  // The refused call above did not store its path. Had it done so, this call would count as a
  // repeat of the same icon and load nothing.
  image->SetIcon(std::string("icons/a"));
  EXPECT_EQ(image->icon(), "icons/a");
  EXPECT_EQ(image->sprite(), empty);  // the placeholder until it arrives
  ASSERT_TRUE(FramesUntil([&] { return image->sprite() != empty; }));
  auto a = image->sprite();
  // The wait ends on anything other than the placeholder, a null sprite included, so the sprite is
  // checked before it is used.
  ASSERT_TRUE(a);
  EXPECT_EQ(a->texture()->width(), 2);
  EXPECT_EQ(HandleCount<Engine::Sprite>("icons/a"), 1);

  image->SetIcon(std::string("icons/a"));  // the same path: no reload
  EXPECT_EQ(image->sprite(), a);
  image->SetIcon(std::string("icons/b"));
  EXPECT_EQ(image->sprite(), empty);
  // The old icon's reference goes back at the moment of the switch, while the new icon is still
  // loading, and does not wait for its arrival.
  EXPECT_EQ(HandleCount<Engine::Sprite>("icons/a"), 0);
  ASSERT_TRUE(FramesUntil([&] { return image->sprite() != empty; }));
  EXPECT_EQ(image->sprite()->texture()->width(), 3);

  // Immediate destruction matters: no frame runs before the count is read, so the release has to
  // happen within this call.
  Engine::Object::DestroyImmediate(image->gameObject());
  EXPECT_EQ(HandleCount<Engine::Sprite>("icons/b"), 0);  // given back with the widget
}

// HVText keeps the text as it was set and shows a converted copy. In the third case the literal <
// and & are escaped while the <b> made from [b] is not, so escaping must apply to the plain text
// and not to the finished result. An ampersand must not be escaped twice either, or "&lt;" would
// turn into "&amp;lt;".
TEST_F(EngineUIWidgetsTest, TextShowsPackageMarkupAsEngineTagsAndEscapesItsOwnBrackets) {
  auto text = GameObject::Create("t")->AddComponent<HVText>();
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"[color=#ff0000]red[/color] plain", "<color=\"#ff0000\">red</color> plain"},
      {"[size=30]big[/size]", "<size=30>big</size>"},
      {"a < b & [b]bold[/b]", "a &lt; b &amp; <b>bold</b>"},
      {"[unknown]x", "[unknown]x"},
      {"", ""},
  };
  // One widget runs through the whole table, so the empty last case also shows that earlier text
  // is cleared.
  for (const auto& c : cases) {
    text->SetText(c.stored);
    EXPECT_EQ(text->storedText(), c.stored);
    EXPECT_EQ(text->text(), c.shown) << c.stored;
  }
}

TEST_F(EngineUIWidgetsTest, RaycastOrderRanksA3DObjectAmongTheUI) {
  Engine::SortingLayer::Add("Low");
  // Added after "Low", this layer ranks above it and above layer 0, which objects without an order
  // component report.
  const int high = Engine::SortingLayer::Add("High");
  auto camera = GameObject::Create("cam");
  // The box centres are then 10 and 15 units away along the view axis, so distance alone puts
  // "near" in front of "far".
  camera->transform()->SetPosition(Vector3(0, 0, -10));
  auto* cam = camera->AddComponent<Engine::Camera>().Get();
  camera->AddComponent<EventSystems::PhysicsRaycaster>();
  // Two boxes straight ahead of the camera: the nearer plain, the farther with an order.
  auto near = GameObject::Create("near");
  near->AddComponent<Engine::BoxCollider>();
  auto far = GameObject::Create("far");
  far->transform()->SetPosition(Vector3(0, 0, 5));
  far->AddComponent<Engine::BoxCollider>();
  auto image = MakeImage(5);
  const Vector3 centre = cam->WorldToScreenPoint(Vector3(0, 0, 0));
  // The image is moved to the screen point where the boxes project, so a single pointer position
  // hits all three objects and only their ranking is left to decide.
  image->transform()->SetPosition(Vector3(centre.x, centre.y, 0));

  auto* system = GameObject::Create("events")->AddComponent<Engine::EventSystems::EventSystem>().Get();
  Engine::PointerEventData data;
  data.position = Vector2(centre.x, centre.y);
  std::vector<Engine::EventSystems::RaycastResult> results;
  // Raycasts again on every call, so changes to the order component take effect, and lists the
  // names front to back. The results vector is reused and stays filled for the checks that follow.
  auto names = [&] {
    system->RaycastAll(data, results);
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.gameObject->name);
    return out;
  };
  // The canvas's order 5 beats the engine's order 0; among the boxes the nearer wins.
  EXPECT_EQ(names(), (std::vector<std::string>{"image", "near", "far"}));
  auto order = far->AddComponent<EventSystems::PhysicsRaycastOrder>();
  // Order 10 beats the canvas's 5, which brings the farther box to the front although "near" is
  // closer to the camera.
  order->sortingOrder = 10;
  EXPECT_EQ(names(), (std::vector<std::string>{"far", "image", "near"}));
  // With the order back at 0, below the canvas's 5, only the layer can keep "far" in front: layers
  // are compared before orders.
  order->sortingOrder = 0;
  order->sortingLayer = high;
  EXPECT_EQ(names(), (std::vector<std::string>{"far", "image", "near"}));
  EXPECT_EQ(results[0].sortingLayer, high);
  EXPECT_EQ(results[2].sortingLayer, 0);  // without the component: the engine's values
}

}  // namespace
}  // namespace Halvorn::BundleTest
