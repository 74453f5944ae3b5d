// Lua surface of the font manager, the font applier component ("Halvorn.UI.DynamicFontApplier")
// and the emoji table.
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/UIText.h"
#include "platform/lua/Class.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/GTextInput.h"
#include "ui/DynamicFontApplier.h"
#include "ui/EmojiesMgr.h"
#include "ui/FontManager.h"
#include "ui/UILua.h"

namespace Halvorn::UI {

// PlatformDefaultFontName(bool) is not bound, so scripts get only the name for the platform they
// run on.
void RegisterFontLua() {
  // The same string names the component in the engine's registry here and its Lua class at the end
  // of this function. These are separate entries, so a rename has to touch both.
  Engine::ComponentRegistry::Register<DynamicFontApplier>("Halvorn.UI.DynamicFontApplier");
  // Only a getter is bound; scripts get no setter for the name.
  Lua::Class<Engine::Font>("Engine.Font").Property("name", [](const Engine::Font& f) { return f.name; });
  // The lambda turns the returned reference into a pointer to the one instance, so the methods
  // below act on that object and not on a copy.
  Lua::Class<FontManager>("Halvorn.UI.FontManager")
      .StaticMethod("getInstance", [] { return &FontManager::getInstance(); })
      .Method("Init", &FontManager::Init)
      .StaticMethod("GetPlatformDefaultFontName", &FontManager::GetPlatformDefaultFontName)
      .Method("SetFGUIDefaultFont", &FontManager::SetFGUIDefaultFont)
      .Method("GetCurrentFGUIFontName", &FontManager::GetCurrentFGUIFontName)
      .Method("SetEngineDefaultFont", &FontManager::SetEngineDefaultFont)
      .Method("SetEngineDefaultFontByName", &FontManager::SetEngineDefaultFontByName)
      .Method("GetEngineDefaultFont", &FontManager::GetEngineDefaultFont)
      .Method("ApplyToEngineText", &FontManager::ApplyToEngineText);
  // The text field's members come through Base; only the two selection calls are added here.
  Lua::Class<UIPackage::GTextInput>("UIPackage.GTextInput")
      .Base<UIPackage::GTextField>()
      .Method("SetSelection", &UIPackage::GTextInput::SetSelection)
      .Method("ReplaceSelection", &UIPackage::GTextInput::ReplaceSelection);
  Lua::Class<UIPackage::Emoji>("UIPackage.Emoji").Field("url", &UIPackage::Emoji::url);
  // The GetEmojies lambda has a deduced return type, which drops any reference, so the table goes
  // out by value and no reference into the manager does.
  Lua::Class<EmojiesMgr>("Halvorn.UI.EmojiesMgr")
      .StaticMethod("getInstance", [] { return &EmojiesMgr::getInstance(); })
      .Method("GetEmojies", [](EmojiesMgr& m) { return m.GetEmojies(); })
      .Method("AddEmojie", &EmojiesMgr::AddEmojie)
      .Method("TextInputAddEmojie", [](EmojiesMgr& m, std::shared_ptr<UIPackage::GTextInput> input, const std::string& res) {
        // The shared pointer keeps the input alive for the call, while the manager takes a bare
        // pointer; an empty one arrives as null.
        m.TextInputAddEmojie(input.get(), res);
      })
      .StaticMethod("EmojieTo16String", &EmojiesMgr::EmojieTo16String);
  // What the Lua code assigns the table to: rich.emojies = EmojiesMgr.getInstance():GetEmojies()
  Lua::Class<UIPackage::GRichTextField>("UIPackage.GRichTextField")
      .Property("emojies", [](const UIPackage::GRichTextField& t) { return t.emojies; },
                [](UIPackage::GRichTextField& t, std::map<uint32_t, UIPackage::Emoji> e) { t.emojies = std::move(e); });
  Lua::Class<DynamicFontApplier>("Halvorn.UI.DynamicFontApplier").Base<Engine::Component>().Method("Apply", &DynamicFontApplier::Apply);
}

}  // namespace Halvorn::UI
