// The UI tree from Lua: objects made from a package, children by name, clicks with Lua
// listeners, controllers keeping their component alive.
#include <gtest/gtest.h>

#include "platform/lua/Error.h"
#include "platform/lua/State.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIPackageLua.h"

namespace UIPackage {
namespace {

TEST(UITreeLua, ObjectsChildrenClicksAndControllers) {
  RegisterUIPackageLua();
  UIPackage::RemoveAllPackages();
  GRoot::inst().Reset();
  ASSERT_TRUE(UIPackage::AddPackageFromDescription(R"({"name": "L", "id": "ll000001", "items": [
    {"id": "a", "name": "Screen", "type": "component", "width": 100, "height": 100,
     "controllers": [{"name": "show", "pages": ["0", "1"]}],
     "children": [{"type": "text", "name": "txt", "text": "t"},
                  {"type": "component", "src": "b", "name": "btn", "x": 10, "y": 10, "width": 20, "height": 20}]},
    {"id": "b", "name": "Btn", "type": "component", "extension": "button", "width": 20, "height": 20}]})"));
  Lua::State lua;
  // Names assigned without "local" (clicks, tapped, ctrl, result) are globals, which the C++ side
  // reads afterwards. The button covers 10 to 30 on both axes, so the tap at 15, 15 lands on it.
  lua.DoString(R"(
    local P = UIPackage
    local screen = P.UIPackage.CreateObject("L", "Screen")
    P.GRoot.inst:AddChild(screen)
    screen:MakeFullScreen()
    local txt = screen:GetChild("txt")
    txt.text = "hello"
    clicks = 0
    local btn = screen:GetChild("btn")
    btn.title = "Go"
    btn.onClick:Add(function() clicks = clicks + 1 end)
    tapped = P.Stage.Tap(15, 15)
    ctrl = screen:GetController("show")
    ctrl.selectedIndex = 1
    screen = nil
    result = { txt.text, btn.title, txt.parent.numChildren, P.UIPackage.GetItemURL("L", "Btn") }
  )");
  // The script's locals are gone by now. Collecting before the checks shows that the objects live
  // on through the root's tree and not through Lua's handles alone.
  lua.DoString("collectgarbage()");
  EXPECT_EQ(lua.DoString("return result[1]")[0].As<std::string>(), "hello");
  EXPECT_EQ(lua.DoString("return result[2]")[0].As<std::string>(), "Go");
  EXPECT_EQ(lua.DoString("return result[3]")[0].As<int>(), 2);
  // The url comes back in its id form, package id "ll000001" followed by item id "b", although it
  // was asked for by names.
  EXPECT_EQ(lua.DoString("return result[4]")[0].As<std::string>(), "ui://ll000001b");
  EXPECT_TRUE(lua.Global<bool>("tapped"));
  EXPECT_EQ(lua.Global<int>("clicks"), 1);
  GRoot::inst().Reset();
  // After the reset the root no longer holds the screen, and the script set its own screen
  // variable to nil, so the global ctrl is the handle this check relies on.
  lua.DoString("collectgarbage()");
  EXPECT_EQ(lua.Global<int>("ctrl.selectedIndex"), 1) << "the controller kept its component";
  // A number is no UI object. The failed argument conversion inside the binding has to reach the
  // C++ caller as an exception.
  EXPECT_THROW(lua.DoString("UIPackage.GRoot.inst:AddChild(42)"), Lua::Error);
  UIPackage::RemoveAllPackages();
}

}  // namespace
}  // namespace UIPackage
