// The right-to-left component on an engine UI text: alignment, tags, wrapping, when it corrects
// again, and its right-to-left switch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UIText.h"
#include "platform/lua/State.h"
#include "platform/lua/EngineLua.h"
#include "platform/ui/GRoot.h"
#include "ui/RTLCorrecter.h"
#include "ui/RTLCorrection.h"
#include "ui/test/support/CodePointsHex.h"

namespace {

using ArabicShaping::NumberStyles;
using Engine::UI::TextAnchor;
using RtlTest::Hex;

// Four two-letter words: beh-teh, seen-noon, meem-beh, kaf-lam.
const std::string kW1 = "\u0628\u062A", kW2 = "\u0633\u0646", kW3 = "\u0645\u0628", kW4 = "\u0643\u0644";

// Builds expected values with the correcter itself, so these tests check wrapping, timing and the
// choice of source text, not the shaping. Hindu is the default because an untouched component also
// uses it.
std::string Corrected(const std::string& logical, NumberStyles style = NumberStyles::Hindu) {
  return ArabicShaping::RTLCorrecter::Correct(std::string_view(logical), false, style);
}

class RTLCorrectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    UIPackage::GRoot::inst().Reset();
    // Must come before Make: a component added while the mode is off disables itself.
    UIPackage::GRoot::inst().SetRightToLeft(true);
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    // GRoot is a single shared instance, so the mode would otherwise carry over to the next test.
    UIPackage::GRoot::inst().Reset();
  }

  // A text object of `width` (0: no rectangle), under `parent` if given, with the component.
  RTLCorrection* Make(const std::string& content, float width = 0, Engine::GameObject* parent = nullptr,
                      TextAnchor alignment = TextAnchor::UpperLeft) {
    Engine::GameObject* go = Engine::GameObject::Create("label").Get();
    if (parent) go->transform()->SetParent(parent->transform());
    if (width > 0) go->AddComponent<Engine::RectTransform>()->sizeDelta = {width, 40};
    text = go->AddComponent<Engine::UI::Text>().Get();
    // The width of 55 used below therefore holds five characters.
    text->SetFontSize(20);  // 10 per character
    text->SetText(content);
    text->alignment = alignment;
    // Added last, when the rectangle, parent, text and alignment are in place. The ancestor list
    // can be read as soon as this returns, before any frame, so a parent set later would not be in
    // it.
    return go->AddComponent<RTLCorrection>().Get();
  }

  Engine::FrameDriver driver;
  // The text of the most recent Make; each call replaces it.
  Engine::UI::Text* text = nullptr;
};

// This is not a swap: left becomes right, but right stays right, as do centred texts.
TEST_F(RTLCorrectionTest, LeftAlignmentsAreMirroredOthersKept) {
  const std::pair<TextAnchor, TextAnchor> cases[] = {
      {TextAnchor::UpperLeft, TextAnchor::UpperRight},   {TextAnchor::MiddleLeft, TextAnchor::MiddleRight},
      {TextAnchor::LowerLeft, TextAnchor::LowerRight},   {TextAnchor::MiddleCenter, TextAnchor::MiddleCenter},
      {TextAnchor::UpperRight, TextAnchor::UpperRight},
  };
  for (const auto& [from, to] : cases) {
    Make("x", 0, nullptr, from);
    driver.Step(0.02);
    EXPECT_EQ(text->alignment, to) << static_cast<int>(from);
  }
}

// Text holds the logical source and OldText the drawn result. The second frame must leave the
// drawn text alone; treating it as new input would reorder text that is already in drawing order.
TEST_F(RTLCorrectionTest, CorrectsAtTheFirstFrameAndKeepsItsResult) {
  RTLCorrection* c = Make(kW1 + " 12");
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " 12")));
  EXPECT_EQ(c->OldText, text->text());
  EXPECT_EQ(c->Text, kW1 + " 12");  // the logical source is kept
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " 12")));
}

// Each word has two letters, so two words and a space make exactly five characters and the fifth
// word is left alone on a third line. Breaking has to come before reordering: if the whole text
// were reversed first, its last words would land on the top line.
TEST_F(RTLCorrectionTest, WrapsAtWordsInLogicalOrder) {
  // Five characters per line: two words and their space fit, so the logical text breaks after
  // every second word, and each line is in drawing order.
  Make(kW1 + " " + kW2 + " " + kW3 + " " + kW4 + " " + kW1, 55);
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " " + kW2) + "\n" + Corrected(kW3 + " " + kW4) + "\n" +
                                   Corrected(kW1)));
}

// The first logical line wraps into two, the CR LF starts the next, and the final break is
// dropped. RTLCorrecter::Correct on its own would keep that break.
TEST_F(RTLCorrectionTest, LogicalLinesComeOutInOrderWithoutTrailingBreak) {
  Make(kW1 + " " + kW2 + " " + kW3 + "\r\n" + kW4 + "\n", 55);
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()),
            Hex(Corrected(kW1 + " " + kW2) + "\n" + Corrected(kW3) + "\n" + Corrected(kW4)));
}

// The space between the two tagged words is content and stays.
TEST_F(RTLCorrectionTest, ColourTagsVanish) {
  Make("<color=#ff0000>" + kW1 + "</color> <color=red>" + kW2 + "</color>");
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " " + kW2)));
}

// Opening and closing tags are removed independently, without matching pairs. That is why
// "<color=#ab>a</color>" loses its closing tag although the opening one is not a valid colour and
// stays. In the one-pass row, removing the inner tag joins the rest into a new tag, which is not
// looked at again.
TEST_F(RTLCorrectionTest, RemoveUBBTagRemovesOnlyColourTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"<color=red>a</color>", "a"},
      {"<color=#abc>a</color>b<color=#abc>", "ab"},
      {"<color=#AABBCC>a", "a"},
      {"<color=#ab>a</color>", "<color=#ab>a"},     // two digits are no colour
      {"<color=#abcd>a", "<color=#abcd>a"},         // nor four
      {"<b>a</b><size=3>", "<b>a</b><size=3>"},     // other tags stay
      {"<col<color=red>or=red>", "<color=red>"},    // one pass
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RTLCorrection::RemoveUBBTag(in), out) << in;
}

// Logically beh, space, comma, teh becomes beh, comma, space, teh. Drawn right to left, that reads
// from the left as teh, space, comma, beh.
TEST_F(RTLCorrectionTest, ArabicCommaBeforeASpaceMovesAfterIt) {
  Make("\u0628 \u060C\u062A");
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), "FE95 0020 060C FE8F");
}

// Eleven characters need two lines at five per line and one line at twenty. Going back to the
// narrow width must give the first result exactly, which holds only if each correction starts from
// the logical text and not from output that already contains inserted breaks.
TEST_F(RTLCorrectionTest, AResizeCorrectsTheLogicalTextAgain) {
  const std::string logical = kW1 + " " + kW2 + " " + kW3 + " " + kW4;
  Make(logical, 55);
  driver.Step(0.02);
  const std::string narrow = text->text();
  EXPECT_EQ(Hex(narrow), Hex(Corrected(kW1 + " " + kW2) + "\n" + Corrected(kW3 + " " + kW4)));
  text->GetComponent<Engine::RectTransform>()->SetSizeDelta({200, 40});
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(logical)));
  text->GetComponent<Engine::RectTransform>()->SetSizeDelta({55, 40});
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(narrow));
}

TEST_F(RTLCorrectionTest, WatchedValuesCorrectAgain) {
  RTLCorrection* c = Make(kW1 + " 12");
  driver.Step(0.02);
  // Setting the field is enough; the next frame notices the change without any call.
  c->NumberStyle = NumberStyles::Arabic;
  driver.Step(0.02);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " 12", NumberStyles::Arabic)));
  c->NumberStyle = NumberStyles::Persian_Urdu;
  // The screen width is static, so it is put back for later tests.
  const int savedWidth = Engine::Screen::width;
  Engine::Screen::width = 720;  // the screen also changed: still one correction of the source
  driver.Step(0.02);
  Engine::Screen::width = savedWidth;
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW1 + " 12", NumberStyles::Persian_Urdu)));
  // The restored screen width and the new content arrive in the same frame. The content has to win
  // and become the new logical source, rather than the old source being corrected once more.
  text->SetText(kW2);  // new content is a new logical text
  driver.Step(0.02);
  EXPECT_EQ(c->Text, kW2);
  EXPECT_EQ(Hex(text->text()), Hex(Corrected(kW2)));
}

TEST_F(RTLCorrectionTest, AncestorRectanglesAreWatchedAndTheirFlagsReset) {
  Engine::GameObject* root = Engine::GameObject::Create("root").Get();
  auto* rootRect = root->AddComponent<Engine::RectTransform>().Get();
  Engine::GameObject* mid = Engine::GameObject::Create("mid").Get();  // no rectangle: skipped
  mid->transform()->SetParent(root->transform());
  Engine::GameObject* panel = Engine::GameObject::Create("panel").Get();
  panel->transform()->SetParent(mid->transform());
  auto* panelRect = panel->AddComponent<Engine::RectTransform>().Get();
  RTLCorrection* c = Make(kW1, 0, panel);
  // The list runs from the nearest ancestor outwards and holds only those with a rectangle, so mid
  // leaves no gap in it.
  ASSERT_EQ(c->OldRectTransformParents.size(), 2u);
  EXPECT_EQ(c->OldRectTransformParents[0].Get(), panelRect);
  EXPECT_EQ(c->OldRectTransformParents[1].Get(), rootRect);

  driver.Step(0.02);
  driver.Step(0.02);  // nothing else changed: the flags were read and reset
  EXPECT_FALSE(panelRect->transform()->hasChanged);
  EXPECT_FALSE(rootRect->transform()->hasChanged);
  EXPECT_FALSE(c->CheckRectTransformParentsIfChanged());
  // Two ancestors change in different ways, one in size and one in position. Stopping at the first
  // raised flag would leave the other set, and the next check would report a change that had
  // already been handled.
  panelRect->SetSizeDelta({10, 10});
  rootRect->transform()->SetLocalPosition({1, 2, 3});
  EXPECT_TRUE(c->CheckRectTransformParentsIfChanged());
  EXPECT_FALSE(panelRect->transform()->hasChanged);  // every flag reset, not only the first
  EXPECT_FALSE(rootRect->transform()->hasChanged);
  EXPECT_FALSE(c->CheckRectTransformParentsIfChanged());
}

TEST_F(RTLCorrectionTest, EmptyTextGivesAnEmptyElement) {
  Make("");
  driver.Step(0.02);
  EXPECT_EQ(text->text(), "");
}

// Neither the text nor the alignment may be touched. The mode is turned off before Make because
// the component checks it when it is added.
TEST_F(RTLCorrectionTest, OffOutsideRightToLeftMode) {
  UIPackage::GRoot::inst().SetRightToLeft(false);
  RTLCorrection* c = Make(kW1);
  EXPECT_FALSE(c->enabled());
  driver.Step(0.02);
  EXPECT_EQ(text->text(), kW1);
  EXPECT_EQ(text->alignment, TextAnchor::UpperLeft);
}

// The component notices the end of the mode during a frame, and that frame still corrects kW2.
// From then on it does nothing, so kW3 stays in logical order.
TEST_F(RTLCorrectionTest, SwitchesItselfOffWhenTheModeEnds) {
  RTLCorrection* c = Make(kW1);
  driver.Step(0.02);
  UIPackage::GRoot::inst().SetRightToLeft(false);
  text->SetText(kW2);
  driver.Step(0.02);
  EXPECT_FALSE(c->enabled());
  driver.Step(0.02);
  EXPECT_EQ(text->text(), Corrected(kW2));  // the frame that switched it off still corrected
  text->SetText(kW3);
  driver.Step(0.02);
  EXPECT_EQ(text->text(), kW3);
}

// A space that ends a line may hang past the width: "ab cd" fills five characters, the space at
// index 5 stays with it, and the next line starts at 6. A line break likewise belongs to the line
// it ends. Empty text still has one line, starting at 0.
TEST_F(RTLCorrectionTest, TheTextGeneratorBreaksAtSpacesAndInLongWords) {
  Make("x", 55);
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"ab cd ef", {0, 6}},          // "ab cd " then "ef"
      {"abcdefghijkl", {0, 5, 10}},  // a word longer than a line
      {"ab\ncd", {0, 3}},
      {"", {0}},
  };
  for (const auto& [content, starts] : cases) {
    text->SetText(content);
    // Lays the text out without running a frame, so the component does not rewrite the content
    // under test.
    Engine::UI::Canvas::ForceUpdateCanvases();
    std::vector<int> got;
    for (const auto& line : text->cachedTextGenerator().lines) got.push_back(line.startCharIdx);
    EXPECT_EQ(got, starts) << content;
  }
}

TEST_F(RTLCorrectionTest, TemplateFieldsAndCopies) {
  RTLCorrection* c = Make("");
  c->SetFields(nlohmann::json{{"NumberStyle", 2}, {"FlipBracket", true}});
  EXPECT_EQ(c->NumberStyle, NumberStyles::Persian_Urdu);
  EXPECT_TRUE(c->FlipBracket);
  // An out-of-range number and a value of the wrong type each leave the field as it was, so the
  // values set just before must survive.
  c->SetFields(nlohmann::json{{"NumberStyle", 7}, {"FlipBracket", "yes"}});  // ignored
  EXPECT_EQ(c->NumberStyle, NumberStyles::Persian_Urdu);
  EXPECT_TRUE(c->FlipBracket);
  text->SetFields(nlohmann::json{{"text", "t"}, {"fontSize", 30}, {"alignment", 3}});
  EXPECT_EQ(text->text(), "t");
  EXPECT_EQ(text->fontSize(), 30);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleLeft);

  // Instantiate copies components through the registry.
  Engine::ComponentRegistry::Register<Engine::UI::Text>("Engine.UI.Text");
  Engine::ComponentRegistry::Register<RTLCorrection>("RTLCorrection");
  Engine::Ref<Engine::GameObject> copy = Engine::Object::Instantiate(*c->gameObject());
  ASSERT_TRUE(copy);
  auto* copied = copy->GetComponent<RTLCorrection>();
  ASSERT_NE(copied, nullptr);
  // Persian_Urdu is not the default style, so the copy must have taken the value from its source.
  EXPECT_EQ(copied->NumberStyle, NumberStyles::Persian_Urdu);
  EXPECT_TRUE(copied->FlipBracket);
  ASSERT_NE(copy->GetComponent<Engine::UI::Text>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Engine::UI::Text>()->fontSize(), 30);
}

TEST_F(RTLCorrectionTest, LuaSurface) {
  // The bindings are registered before the Lua::State is created, and the script depends on all
  // three sets.
  Lua::RegisterEngineLua();
  ArabicShaping::RegisterRTLCorrecterLua();
  RegisterRTLCorrectionLua();
  Lua::State lua;
  // The style is changed after the component is added but before the first frame, so that frame
  // already uses it. The direct Correct call passes Hindu explicitly and does not affect the
  // label.
  auto results = lua.DoString(R"(
    UIPackage.GRoot.inst.rightToLeft = true
    local go = Engine.GameObject.New("lua label")
    local t = go:AddComponent("Engine.UI.Text")
    t.text = "\u{0628}\u{0627} 12"
    local c = go:AddComponent("RTLCorrection")
    c.NumberStyle = ArabicShaping.NumberStyles.Arabic
    return ArabicShaping.RTLCorrecter.Correct("\u{0628}\u{0627} 12", false, ArabicShaping.NumberStyles.Hindu),
           ArabicShaping.RTLCorrecter.Correct(nil, false, 0), t, c
  )");
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].As<std::string>(), "\u0661\u0662 \uFE8E\uFE91");
  EXPECT_EQ(results[1].As<std::string>(), "");
  driver.Step(0.02);
  auto* luaText = Engine::GameObject::Find("lua label")->GetComponent<Engine::UI::Text>();
  // ASCII digits show that the component used its own Arabic style and not the Hindu style of the
  // earlier direct call.
  EXPECT_EQ(luaText->text(), "12 \uFE8E\uFE91");
}

}  // namespace
