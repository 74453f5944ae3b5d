#pragma once
// The engine's own UI text element (not a text field of the UI package), as far as the framework
// needs it: its content, font size, alignment, and the line breaking its text generator does
// when the canvases are updated. No glyphs are drawn here: every character advances by half the
// font size, and lines wrap at the width of the object's rectangle (its RectTransform's size
// delta; no wrapping without one). Main thread only.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"

namespace Engine::UI {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// One line the generator produced: the index (in characters, i.e. code points) of its first
// character in the content.
struct UILineInfo {
  int startCharIdx = 0;
};

class TextGenerator {
 public:
  std::vector<UILineInfo> lines;
  int lineCount() const { return static_cast<int>(lines.size()); }
};

class Text : public Component {
 public:
  Text();
  ~Text() override;

  const std::string& text() const { return text_; }
  void SetText(std::string value);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextAnchor alignment = TextAnchor::UpperLeft;

  // The lines of the content as of the last canvas update.
  const TextGenerator& cachedTextGenerator() const { return generator_; }
  // Width of one character, and the width lines wrap at (0: no wrapping).
  float CharacterAdvance() const { return fontSize_ * 0.5f; }
  float WrapWidth() const;

  // Template fields: "text", "fontSize", "alignment" (the TextAnchor's number).
  void SetFields(const nlohmann::json& fields);
  void CopyFrom(const Text& source);

 private:
  friend class Canvas;
  void Generate();

  std::string text_;
  int fontSize_ = 14;
  TextGenerator generator_;
};

class Canvas {
 public:
  // Lays out every text element now, as the engine does before drawing.
  static void ForceUpdateCanvases();
};

}  // namespace Engine::UI
