// Lua surface of the right-to-left text component and of what it works on: the engine UI text
// and the UI package's right-to-left switch. The components are added by type name
// ("RTLCorrection", "Engine.UI.Text"), from Lua or from templates.
//   go:AddComponent("Engine.UI.Text").text = "..."; UIPackage.GRoot.inst.rightToLeft = true
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/UIText.h"
#include "platform/lua/Class.h"
#include "platform/ui/GRoot.h"
#include "ui/RTLCorrection.h"

void RegisterRTLCorrectionLua() {
  using Engine::UI::Text;
  using Engine::UI::TextAnchor;
  Engine::ComponentRegistry::Register<Text>("Engine.UI.Text");
  Engine::ComponentRegistry::Register<RTLCorrection>("RTLCorrection");

  Lua::Enum<TextAnchor>("Engine.UI.TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                                                 {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                                 {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  Lua::Class<Text>("Engine.UI.Text")
      .Base<Engine::Component>()
      .Property("text", [](const Text& t) { return t.text(); }, [](Text& t, std::string v) { t.SetText(std::move(v)); })
      .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
      .Field("alignment", &Text::alignment)
      .Property("lineCount", [](const Text& t) { return t.cachedTextGenerator().lineCount(); });
  Lua::Namespace("Engine.UI.Canvas").Function("ForceUpdateCanvases", &Engine::UI::Canvas::ForceUpdateCanvases);

  Lua::Class<UIPackage::GRoot>("UIPackage.GRoot")
      .StaticProperty("inst", [] { return &UIPackage::GRoot::inst(); })
      .Property("rightToLeft", &UIPackage::GRoot::rightToLeft, &UIPackage::GRoot::SetRightToLeft);

  Lua::Class<RTLCorrection>("RTLCorrection")
      .Base<Engine::Component>()
      .Field("Text", &RTLCorrection::Text)
      .Field("NumberStyle", &RTLCorrection::NumberStyle)
      .Field("FlipBracket", &RTLCorrection::FlipBracket)
      .Property("OldText", [](const RTLCorrection& c) { return c.OldText; })
      .StaticMethod("RemoveUBBTag", &RTLCorrection::RemoveUBBTag)
      .Method("Correct", &RTLCorrection::Correct);
}
