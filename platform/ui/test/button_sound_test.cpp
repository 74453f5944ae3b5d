// A button's click sound: which hook a tap calls, from C++ and from Lua, and the taps that call none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/lua/State.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Stage.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIPackageLua.h"

namespace UIPackage {
namespace {

// The sound hooks are static lists shared by the whole process, so the fixture empties them on
// both sides of a test. Its own hooks and the tests' listeners write to one log, which makes their
// relative order checkable.
class ButtonSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GRoot::inst().Reset();
    GButton::playSoundByName.clear();
    GButton::playDefaultSound.clear();
    GButton::playSoundByName.push_back([this](const std::string& name) { heard.push_back("named:" + name); });
    GButton::playDefaultSound.push_back([this] { heard.push_back("default"); });
  }
  void TearDown() override {
    GRoot::inst().Reset();
    // The hooks captured this fixture, so they must be gone before it is destroyed; a later click
    // would otherwise call into a dead object.
    GButton::playSoundByName.clear();
    GButton::playDefaultSound.clear();
  }
  std::vector<std::string> heard;
};

TEST_F(ButtonSoundTest, ATapAsksForTheNamedOrTheDefaultSoundBeforeOnClick) {
  auto button = std::make_shared<GButton>();
  // The button covers x 0 to 50 and y 0 to 20, so a tap at (10, 10) hits it and one at (60, 10)
  // passes beside it.
  button->SetSize(50, 20);
  GRoot::inst().AddChild(button);
  button->onClick.Add([this] { heard.push_back("onClick"); });
  EXPECT_TRUE(button->soundName.empty()) << "a new button asks for the default sound";
  struct Case {
    std::string sound;
    std::vector<std::string> heard;
  };
  for (const Case& c : std::vector<Case>{{"", {"default", "onClick"}}, {"ui_click_confirm", {"named:ui_click_confirm", "onClick"}}}) {
    heard.clear();
    button->soundName = c.sound;
    EXPECT_TRUE(Stage::Tap(10, 10));
    EXPECT_EQ(heard, c.heard) << c.sound;
  }
  // Beside it, disabled, or a check button toggling: the same rule, only for taps that click.
  heard.clear();
  EXPECT_FALSE(Stage::Tap(60, 10));
  button->SetEnabled(false);
  Stage::Tap(10, 10);
  EXPECT_TRUE(heard.empty());
  button->SetEnabled(true);
  // In check mode a tap also toggles the selection. The first one turns it on, and still logs the
  // sound before onClick.
  button->mode = ButtonMode::Check;
  button->soundName.clear();
  Stage::Tap(10, 10);
  EXPECT_TRUE(button->selected());
  EXPECT_EQ(heard, (std::vector<std::string>{"default", "onClick"}));
}

TEST_F(ButtonSoundTest, HooksRunInOrderAndNoSubscriberIsNoSound) {
  GButton::playDefaultSound.push_back([this] { heard.push_back("second"); });
  // A hook that subscribes another during the click: the new one is heard from the next click.
  GButton::playDefaultSound.push_back([this] {
    heard.push_back("third");
    // Growing the list while it is being run must not affect the current click. The first click
    // runs three hooks and leaves four; the second runs those four and adds a fifth, so "late" is
    // heard just once there.
    GButton::playDefaultSound.push_back([this] { heard.push_back("late"); });
  });
  // No stage or root is needed: DispatchClick is called directly on a local button.
  GButton button;
  button.DispatchClick();
  EXPECT_EQ(heard, (std::vector<std::string>{"default", "second", "third"}));
  heard.clear();
  button.DispatchClick();
  EXPECT_EQ(heard, (std::vector<std::string>{"default", "second", "third", "late"}));
  GButton::playDefaultSound.clear();
  GButton::playSoundByName.clear();
  heard.clear();
  button.soundName = "x";
  // The click still counts as handled with no hooks at all, for a named sound and for the default
  // one.
  EXPECT_TRUE(button.DispatchClick());
  button.soundName.clear();
  EXPECT_TRUE(button.DispatchClick());
  EXPECT_TRUE(heard.empty());
}

TEST_F(ButtonSoundTest, LuaSetsTheSoundName) {
  RegisterUIPackageLua();
  UIPackage::RemoveAllPackages();
  // The child's src "b" leads to the item with the button extension, which is why btn has a
  // soundName. It spans 10 to 30 on both axes, so the taps at (15, 15) land on it.
  ASSERT_TRUE(UIPackage::AddPackageFromDescription(R"({"name": "S", "id": "ss000001", "items": [
    {"id": "a", "name": "Screen", "type": "component", "width": 100, "height": 100,
     "children": [{"type": "component", "src": "b", "name": "btn", "x": 10, "y": 10, "width": 20, "height": 20}]},
    {"id": "b", "name": "Btn", "type": "component", "extension": "button", "width": 20, "height": 20}]})"));
  Lua::State lua;
  lua.DoString(R"(
    local P = UIPackage
    local screen = P.UIPackage.CreateObject("S", "Screen")
    P.GRoot.inst:AddChild(screen)
    local btn = screen:GetChild("btn")
    before = btn.soundName
    P.Stage.Tap(15, 15)
    btn.soundName = "ui_click_tab"
    P.Stage.Tap(15, 15)
    after = btn.soundName
  )");
  EXPECT_EQ(lua.Global<std::string>("before"), "");
  EXPECT_EQ(lua.Global<std::string>("after"), "ui_click_tab");
  // No onClick entries appear, since the script adds no listener.
  EXPECT_EQ(heard, (std::vector<std::string>{"default", "named:ui_click_tab"}));
  GRoot::inst().Reset();
  // Packages are static too and would stay added for later tests.
  UIPackage::RemoveAllPackages();
}

}  // namespace
}  // namespace UIPackage
