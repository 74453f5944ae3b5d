#pragma once
// The engine's own UI text element (not a text field of the UI package), as far as the framework
// needs it: its content, font size, alignment, and the line breaking its text generator does
// when the canvases are updated. No glyphs are drawn here: every character advances by half the
// font size, and lines wrap at the width of the object's rectangle (its RectTransform's size
// delta; no wrapping without one). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Canvas.h"
#include "platform/engine/Font.h"
#include "platform/engine/Graphic.h"

namespace Engine::UI {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// One line the generator produced: the index (in characters, i.e. code points) of its first
// character in the content, its height and the y of its top (0 for the first line, lines
// going down by their height: one font size each).
struct UILineInfo {
  int startCharIdx = 0;
  float height = 0.f;
  float topY = 0.f;
};

class TextGenerator {
 public:
  std::vector<UILineInfo> lines;
  int lineCount() const { return static_cast<int>(lines.size()); }
};

class Text : public Graphic {
 public:
  Text();
  ~Text() override;

  // What is drawn (and laid out); a subclass may show the stored text in another form.
  virtual const std::string& text() const { return text_; }
  void SetText(std::string value);
  // As stored by SetText.
  const std::string& storedText() const { return text_; }
  // The font drawn with; none: the engine's built-in one.
  std::shared_ptr<Font> font;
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

}  // namespace Engine::UI
