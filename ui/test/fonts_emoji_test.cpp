// Fonts chosen by platform for the UI package and the engine texts, and the emoji table.
#include <gtest/gtest.h>

#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UIText.h"
#include "platform/ui/GTextInput.h"
#include "platform/ui/UIConfig.h"
#include "platform/ui/UIPackage.h"
#include "ui/DynamicFontApplier.h"
#include "ui/EmojiesMgr.h"
#include "ui/FontManager.h"

namespace {

using Halvorn::UI::EmojiesMgr;
using Halvorn::UI::FontManager;

// The font manager is new for every test, but the package's default font and the builtin resources
// are static and have to be cleared by hand.
class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    UIPackage::UIConfig::defaultFont.clear();
    fonts.SetEngineDefaultFont(nullptr);
  }
  void TearDown() override {
    for (const char* p : {"Roboto-Regular", "Fonts/Roboto-Regular", "Fonts/Other"}) Engine::Resources::RemoveBuiltin(p);
    UIPackage::UIConfig::defaultFont.clear();
    Engine::FrameDriver::Reset();
  }
  FontManager fonts;
};

TEST_F(FontsTest, PlatformFontNames) {
  // Passing the flag lets one build check both names; the variant without an argument chooses for
  // the platform it was built for.
  EXPECT_EQ(FontManager::PlatformDefaultFontName(true), "NotoSans-Combined");
  EXPECT_EQ(FontManager::PlatformDefaultFontName(false), "Roboto-Regular");
  EXPECT_EQ(FontManager::GetPlatformDefaultFontName(), "Roboto-Regular");  // this build is Android
}

TEST_F(FontsTest, InitSetsThePackageFontAndLoadsTheEngineFontUnderItsNameOrUnderFonts) {
  // Only the path under "Fonts/" is registered at this point, so Init finds the font through the
  // fallback and not under its bare name.
  auto underFonts = std::make_shared<Engine::Font>("Fonts/Roboto-Regular");
  Engine::Resources::AddBuiltin("Fonts/Roboto-Regular", underFonts);
  fonts.Init();
  EXPECT_EQ(fonts.GetCurrentFGUIFontName(), "Roboto-Regular");
  EXPECT_EQ(fonts.GetEngineDefaultFont(), underFonts);

  auto byName = std::make_shared<Engine::Font>("Roboto-Regular");
  Engine::Resources::AddBuiltin("Roboto-Regular", byName);
  // A font with the bare name exists by now, yet the call returns early because that name is
  // already current.
  fonts.SetEngineDefaultFontByName("Roboto-Regular");  // the current name: no reload
  EXPECT_EQ(fonts.GetEngineDefaultFont(), underFonts);
  fonts.SetEngineDefaultFont(underFonts);  // forgets the name: the next one loads
  fonts.SetEngineDefaultFontByName("Roboto-Regular");
  EXPECT_EQ(fonts.GetEngineDefaultFont(), byName);  // its own name first

  fonts.SetEngineDefaultFontByName("Missing");  // found nowhere: the previous font stays
  EXPECT_EQ(fonts.GetEngineDefaultFont(), byName);
  fonts.SetFGUIDefaultFont("");
  EXPECT_EQ(fonts.GetCurrentFGUIFontName(), "Roboto-Regular");
}

TEST_F(FontsTest, ApplyToEngineTextNeedsAFont) {
  auto text = Engine::GameObject::Create("t")->AddComponent<Engine::UI::Text>();
  // Without a default font the text is left as it was.
  fonts.ApplyToEngineText(text.Get());
  EXPECT_EQ(text->font, nullptr);
  auto font = std::make_shared<Engine::Font>("F");
  fonts.SetEngineDefaultFont(font);
  fonts.ApplyToEngineText(text.Get());
  EXPECT_EQ(text->font, font);
  fonts.ApplyToEngineText(nullptr);  // nothing

  // The applier component reads the shared instance, not the fixture's manager, so the font has to
  // be set there. That instance outlives the test, hence the reset at the end.
  auto& shared = FontManager::getInstance();
  shared.SetEngineDefaultFont(font);
  auto go = Engine::GameObject::Create("applied");
  auto applied = go->AddComponent<Engine::UI::Text>();
  // The text is added first because the applier is expected to set its font as soon as it is
  // added, with no frame in between.
  go->AddComponent<Halvorn::UI::DynamicFontApplier>();
  EXPECT_EQ(applied->font, font);
  shared.SetEngineDefaultFont(nullptr);
}

TEST(EmojiTest, LookupRegistrationAndInput) {
  UIPackage::UIPackage::RemoveAllPackages();
  ASSERT_TRUE(UIPackage::UIPackage::AddPackageFromDescription(R"({"name": "Emoji", "id": "em01", "items": [
      {"id": "a1", "name": "1f600", "type": "image", "file": "1f600.png", "width": 32, "height": 32},
      {"id": "a2", "name": "1f601", "type": "image", "file": "1f601.png", "width": 32, "height": 32}]})"));
  EmojiesMgr mgr;
  mgr.AddEmojie(0x1F600, "Emoji", "ignored");
  mgr.AddEmojie(0x1F602, "Emoji", "");  // no such item: left out
  ASSERT_EQ(mgr.GetEmojies().size(), 1u);
  EXPECT_EQ(mgr.GetEmojies().at(0x1F600).url, "ui://em01a1");
  UIPackage::UIPackage::RemoveAllPackages();
  ASSERT_TRUE(UIPackage::UIPackage::AddPackageFromDescription(R"({"name": "Emoji", "id": "em02", "items": [
      {"id": "b1", "name": "1f600", "type": "image", "file": "x.png"}]})"));
  mgr.AddEmojie(0x1F600, "Emoji", "");  // the first registration wins
  EXPECT_EQ(mgr.GetEmojies().at(0x1F600).url, "ui://em01a1");
  UIPackage::UIPackage::RemoveAllPackages();

  // Only the first code point is converted, to lower-case hex without padding; the rest of the
  // text is ignored.
  EXPECT_EQ(EmojiesMgr::EmojieTo16String("\U0001F600 smile"), "1f600");
  EXPECT_EQ(EmojiesMgr::EmojieTo16String("A"), "41");
  EXPECT_EQ(EmojiesMgr::EmojieTo16String("\u00e9"), "e9");

  UIPackage::GTextInput input;
  input.SetText("hi there");
  // The range from 3 to 8 covers "there", which the emoji replaces.
  input.SetSelection(3, 8);
  mgr.TextInputAddEmojie(&input, "1F600");
  EXPECT_EQ(input.text(), "hi \U0001F600");
  // The caret lands behind the emoji. Positions count bytes: 3 for "hi " and 4 for the emoji make
  // 7.
  EXPECT_EQ(input.selectionStart(), input.text().size());
  // Input that is not hex, or is empty, throws before the text is touched, as the unchanged text
  // below confirms.
  EXPECT_THROW(mgr.TextInputAddEmojie(&input, "zz"), std::invalid_argument);
  EXPECT_THROW(mgr.TextInputAddEmojie(&input, ""), std::invalid_argument);
  EXPECT_EQ(input.text(), "hi \U0001F600");
}

}  // namespace
