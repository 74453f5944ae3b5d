// The event system's drag: who gets begin-drag, drag and end-drag, when a drag starts, and what
// it does to the press and the click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Canvas.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Transform.h"

namespace Engine::EventSystems {
namespace {

// Feeds an EventSystem hand-made pointer calls and checks the exact order in which handlers are
// called. The handlers append to the one list behind Log(), each entry naming the object and the
// event. SetUp builds a panel with an item inside it, both covering the same area, so that a press
// lands on the item while a drag can be taken by the item or by its parent. The list is static and
// outlives a test, which is why SetUp clears it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Takes presses, releases and clicks.
class Presser : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override { Log().push_back(gameObject()->name + " down"); }
  void OnPointerUp(PointerEventData&) override { Log().push_back(gameObject()->name + " up"); }
  void OnPointerClick(PointerEventData&) override { Log().push_back(gameObject()->name + " click"); }
};

// Takes drags; leaves the click alone so the tests see what the system itself does.
class Dragger : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  void OnBeginDrag(PointerEventData& e) override { Log().push_back(gameObject()->name + " begin " + At(e)); }
  void OnDrag(PointerEventData& e) override { Log().push_back(gameObject()->name + " drag " + At(e)); }
  void OnEndDrag(PointerEventData& e) override { Log().push_back(gameObject()->name + " end " + At(e)); }
  // The x is cut to a whole number. The suffix shows that dragging is set during begin and drag
  // but already cleared when end-drag arrives: "begin 62 dragging", then "end 70".
  static std::string At(const PointerEventData& e) {
    return std::to_string(static_cast<int>(e.position.x)) + (e.dragging ? " dragging" : "");
  }
};

// A presser whose release presses a second pointer, as a handler may.
class PressesAgainOnRelease : public Presser {
 public:
  void OnPointerUp(PointerEventData& e) override {
    Presser::OnPointerUp(e);
    // Calls back into the event system while it is still handling pointer 0, so its state changes
    // in the middle of that work. The flag limits this to the first release.
    if (!pressedAgain_) EventSystem::current()->PointerDown(1, {50.f, 50.f});
    pressedAgain_ = true;
  }

 private:
  bool pressedAgain_ = false;
};

// A drag handler that destroys another one on the same object when the drag begins.
class DestroysAnotherOnBegin : public Dragger {
 public:
  void OnBeginDrag(PointerEventData& e) override {
    Dragger::OnBeginDrag(e);
    // The other handler is gone at once, not at the end of the frame, so the system has to cope
    // with a target that vanishes while it is still calling the handlers of this object.
    if (other) Object::DestroyImmediate(other.Get());
  }
  Ref<Component> other;
};

class EventSystemDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameDriver::Reset();
    Log().clear();
    auto canvas = GameObject::Create("canvas");
    canvas->AddComponent<UI::Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    panel = Box("panel", canvas.Get());
    // A child of the panel at the same spot: it is the item that gets the press, and a drag it has
    // no handler for goes up to the panel.
    item = Box("item", panel.Get());
    system = GameObject::Create("events")->AddComponent<EventSystem>();
  }
  void TearDown() override { FrameDriver::Reset(); }
  // A 100 x 100 raycast target at (50, 50).
  Ref<GameObject> Box(const char* name, GameObject* parent) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    go->transform()->SetPosition({50.f, 50.f, 0.f});
    go->AddComponent<RectTransform>()->sizeDelta = {100.f, 100.f};
    go->AddComponent<UI::Image>();
    return go;
  }
  // A press at the boxes' centre, a drag 30 px down, the release there.
  void PressDragAndRelease() {
    system->PointerDown(0, {50.f, 50.f});
    // 30 px is past the threshold of 10, so this single move both begins the drag and sends the
    // first drag event. The x stays at 50, hence the "50" in the expected entries.
    system->PointerMove(0, {50.f, 80.f});
    system->PointerUp(0, {50.f, 80.f});
  }
  Ref<GameObject> panel, item;
  Ref<EventSystem> system;
};

TEST_F(EventSystemDragTest, ADragOnTheSameObjectBeginsPastTheThresholdAndEndsOnRelease) {
  item->AddComponent<Presser>();
  item->AddComponent<Dragger>();
  system->PointerDown(0, {50.f, 50.f});
  system->PointerMove(0, {55.f, 50.f});  // 5 px: below the threshold of 10
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down"}));
  // Distance counts from the press: 62 - 50 = 12 is past 10, though this move alone covers only 7.
  // The drag begins here and its first drag event carries the same position.
  system->PointerMove(0, {62.f, 50.f});
  system->PointerMove(0, {70.f, 50.f});
  system->PointerUp(0, {70.f, 50.f});
  // On release, up and click come before end-drag.
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down", "item begin 62 dragging", "item drag 62 dragging",
                                             "item drag 70 dragging", "item up", "item click", "item end 70"}))
      << "the drag handler did not clear the click, so the release still clicks";
}

TEST_F(EventSystemDragTest, ADragTakenByAParentReleasesThePressedChildWithoutAClick) {
  item->AddComponent<Presser>();
  panel->AddComponent<Dragger>();
  PressDragAndRelease();
  // The drag goes to another object than the pressed one, so the item is released before the drag
  // begins. That uses up the press: the real release brings neither a second "item up" nor a
  // click, just the end of the drag.
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down", "item up", "panel begin 50 dragging",
                                             "panel drag 50 dragging", "panel end 50"}));
}

TEST_F(EventSystemDragTest, AReleaseHandlerThatPressesAgainLeavesTheDraggedPressReleased) {
  item->AddComponent<PressesAgainOnRelease>();
  panel->AddComponent<Dragger>();
  PressDragAndRelease();
  // The second "item down" is pointer 1, pressed from inside the release. Pointer 0's press must
  // stay cleared after that handler returns, or its PointerUp would log another "item up". Pointer
  // 1 is never released and adds nothing more.
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down", "item up", "item down", "panel begin 50 dragging",
                                             "panel drag 50 dragging", "panel end 50"}))
      << "the item was released once, when the drag took the pointer";
}

TEST_F(EventSystemDragTest, ADisabledDragHandlerGetsNoDragEvents) {
  item->AddComponent<Presser>();
  panel->AddComponent<Dragger>();
  // Sits beside an enabled one on the same object, so calling it too would show as doubled panel
  // entries.
  panel->AddComponent<Dragger>()->SetEnabled(false);
  PressDragAndRelease();
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down", "item up", "panel begin 50 dragging",
                                             "panel drag 50 dragging", "panel end 50"}));
}

TEST_F(EventSystemDragTest, AHandlerMayDestroyTheNextOneWhenTheDragBegins) {
  auto* first = panel->AddComponent<DestroysAnotherOnBegin>().Get();
  // Added after the first, so its turn would come next. It is destroyed before that and leaves no
  // entry of its own.
  first->other = panel->AddComponent<Dragger>();
  PressDragAndRelease();
  EXPECT_EQ(Log(), (std::vector<std::string>{"panel begin 50 dragging", "panel drag 50 dragging", "panel end 50"}));
}

TEST_F(EventSystemDragTest, WithoutADragHandlerAMovedPressStillClicks) {
  item->AddComponent<Presser>();
  system->PointerDown(0, {50.f, 50.f});
  // 40 px each way is far past the threshold, but (90, 90) is still on the item, whose box reaches
  // from 0 to 100. With nobody to take the drag the press is kept and ends in a click.
  system->PointerMove(0, {90.f, 90.f});
  system->PointerMove(1, {90.f, 90.f});  // a pointer that never pressed: nothing
  system->PointerUp(0, {90.f, 90.f});
  EXPECT_EQ(Log(), (std::vector<std::string>{"item down", "item up", "item click"}));
}

}  // namespace
}  // namespace Engine::EventSystems
