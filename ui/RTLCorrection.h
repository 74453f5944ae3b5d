#pragma once
// Keeps the engine UI text on the same scene object shaped and ordered for Arabic while the UI
// package is in right-to-left mode: colour tags removed, the text corrected by
// RTLCorrecter.Correct, then re-wrapped so the engine's left-to-right line breaking breaks each
// Arabic line at the right words. Done again whenever the text, its font size, its rectangle,
// its enabled state, the screen, a setting or an ancestor's rectangle changes. Out of
// right-to-left mode the component switches itself off. Main thread only.
//
// The correction always starts from the logical text: the content the component wrote is
// recognised as its own, so a resize re-corrects the source text, never the corrected one.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UIText.h"
#include "platform/engine/Vector2.h"
#include "ui/Numbers.h"

class RTLCorrection : public Engine::Component {
 public:
  RTLCorrection();

  std::string Text;  // the logical source text of the current correction
  ArabicShaping::NumberStyles NumberStyle = ArabicShaping::NumberStyles::Hindu;
  bool FlipBracket = false;
  ArabicShaping::NumberStyles oldNumberStyle = ArabicShaping::NumberStyles::Hindu;
  bool oldFlipBracket = false;
  Engine::Ref<Engine::UI::Text> txt;
  std::string OldText;  // the content as the last correction left it
  int32_t OldFontSize = 0;
  Engine::Vector2 OldDeltaSize;
  bool OldEnabled = false;
  Engine::Vector2 OldScreenRect;
  Engine::Ref<Engine::RectTransform> rectTransform;
  std::vector<Engine::Ref<Engine::RectTransform>> OldRectTransformParents;  // nearest first
  // Only its group "tag" is used: colour tags, opening ("<color=red>", "<color=#f0a>",
  // "<color=#ff00aa>") and closing.
  static constexpr const char* pattern =
      "<(?<tag>(?:/color|color=(?:[a-zA-Z]+|\\#(?:[0-9a-fA-F]{3}){1,2})))>|(?<text>[^\\x{0600}-\\x{06FF}<>]+)|"
      "(?<arabitext>[\\x{0600}-\\x{06FF}]+)";

  // The rectangles of every ancestor that has one, nearest first, appended to `list`.
  void GetRectTransformParents(std::vector<Engine::Ref<Engine::RectTransform>>& list) const;
  // Whether an ancestor's rectangle changed since the last look; resets every flag it reads.
  bool CheckRectTransformParentsIfChanged();
  // The text without its colour tags.
  static std::string RemoveUBBTag(const std::string& text);
  // Corrects `Text` into the text element.
  void Correct();

  // Template fields: "NumberStyle" (number), "FlipBracket" (boolean).
  void SetFields(const nlohmann::json& fields);
  void CopyFrom(const RTLCorrection& source);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};

// Installs the Lua surface of RTLCorrection, the engine UI text and the right-to-left switch, and
// registers both components by type name.
void RegisterRTLCorrectionLua();
