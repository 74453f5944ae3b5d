// The Lua surfaces of the UI services, as the game's Lua uses them.
#include <gtest/gtest.h>

#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/ui/UIPackageLua.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/UIPackage.h"
#include "ui/CustomGLoader.h"
#include "ui/EmojiesMgr.h"
#include "ui/UguiButton.h"
#include "ui/UILua.h"

namespace {

// Runs one Lua script over the UI services and checks both the values it returns and the changes
// it leaves in C++ objects. SetUp registers the engine, UI package and service bindings before the
// test creates its Lua state. TearDown empties the loader's cache, which is static like the frame
// driver's state and would otherwise carry over into the next test.
class UIServicesLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    Lua::RegisterEngineLua();
    UIPackage::RegisterUIPackageLua();
    Halvorn::UI::RegisterUIServicesLua();
  }
  void TearDown() override {
    Halvorn::UI::CustomGLoader::ClearCache();
    Engine::FrameDriver::Reset();
  }
  Engine::FrameDriver driver;
};

TEST_F(UIServicesLuaTest, SurfacesAnswerFromLua) {
  ASSERT_TRUE(UIPackage::UIPackage::AddPackageFromDescription(
      R"({"name": "Emoji", "id": "em09", "items": [{"id": "e1", "name": "1f600", "type": "image", "file": "e.png"}]})"));
  Halvorn::UI::EmojiesMgr::getInstance().AddEmojie(0x1F600, "Emoji", "");
  // The emoji was resolved against the package when it was added, so its entry must survive the
  // package's removal; the URL check at the end relies on this.
  UIPackage::UIPackage::RemoveAllPackages();
  auto rich = std::make_shared<UIPackage::GRichTextField>();
  Lua::State lua;
  // Lua and C++ share this object, so the emoji table assigned in the script can be read from rich
  // afterwards.
  lua.Global("rich", rich);
  auto results = lua.DoString(R"(
    local UI = Halvorn.UI
    local l = UI.CustomGLoader.New()
    local changes = 0
    l.onUrlChanged:Add(function() changes = changes + 1 end)
    l.url = "null"
    l.url = "null"
    UI.CustomGLoader.ClearCache()
    local go = Engine.GameObject.New("widgets")
    local img = go:AddComponent("Halvorn.UI.HVImage")
    img.icon = "icons/a"  -- the helper is off: nothing
    local text = go:AddComponent("Halvorn.UI.HVText")
    text.text = "[color=#00ff00]go[/color]"
    local button = Engine.GameObject.New("button"):AddComponent("UguiButton")
    button.holdTime = 0.25
    local holds = 0
    button.onHold:AddListener(function() holds = holds + 1 end)
    rich.emojies = UI.EmojiesMgr.getInstance():GetEmojies()
    local order = Engine.GameObject.New("order"):AddComponent("SetRenderOrder")
    order.sort = 12
    return changes, l.url, img.icon, text.text, button.holdTime, order.sort, order.layer_name,
           UI.FontManager.GetPlatformDefaultFontName(), UI.EmojiesMgr.EmojieTo16String("\u{1F600}"),
           UI.TextFieldWarper.convertI18n("no reference"), rich
  )");
  // Guards the indexing below, which follows the order of the script's return list.
  ASSERT_EQ(results.size(), 11u);
  // Setting the same URL twice fires onUrlChanged only once.
  EXPECT_EQ(results[0].As<int>(), 1);
  EXPECT_EQ(results[1].As<std::string>(), "null");
  EXPECT_TRUE(results[2].IsNil());
  EXPECT_EQ(results[3].As<std::string>(), "<color=\"#00ff00\">go</color>");
  EXPECT_FLOAT_EQ(results[4].As<float>(), 0.25f);
  EXPECT_EQ(results[5].As<int>(), 12);
  EXPECT_EQ(results[6].As<std::string>(), "CityBuilding");
  EXPECT_EQ(results[7].As<std::string>(), "Roboto-Regular");
  EXPECT_EQ(results[8].As<std::string>(), "1f600");
  EXPECT_EQ(results[9].As<std::string>(), "no reference");
  ASSERT_EQ(rich->emojies.count(0x1F600), 1u);
  EXPECT_EQ(rich->emojies.at(0x1F600).url, "ui://em09e1");
  // The button is a local of the script and is not returned, so it is found by its object's name.
  auto* button = Engine::GameObject::Find("button")->GetComponent<UguiButton>();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->onHold.listenerCount(), 1u);
}

}  // namespace
