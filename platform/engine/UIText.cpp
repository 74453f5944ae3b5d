/*
 * Keeps a text element's content and works out where its lines break. Each element lists itself on
 * construction and leaves on destruction; a canvas update walks that list and rebuilds the line
 * table of each element not destroyed. Setters only store values, so the table stays as it was
 * until the next update.
 */
#include "platform/engine/UIText.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/RectTransform.h"

namespace Engine::UI {

namespace {

// Every live text element, for the canvas update.
std::vector<Text*>& LiveTexts() {
  static std::vector<Text*> texts;
  return texts;
}

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them makes indices count code points.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

Text::Text() { LiveTexts().push_back(this); }

Text::~Text() { std::erase(LiveTexts(), this); }

void Text::SetText(std::string value) { text_ = std::move(value); }

// The minimum of 1 keeps CharacterAdvance above zero, since Generate divides by it.
void Text::SetFontSize(int size) { fontSize_ = std::max(size, 1); }

float Text::WrapWidth() const {
  const RectTransform* rect = GetComponent<RectTransform>();
  return rect ? std::max(rect->sizeDelta.x, 0.f) : 0.f;
}

void Text::Generate() {
  const std::string& shown = text();
  const float lineHeight = static_cast<float>(fontSize_);
  generator_.lines.clear();
  // The first line is added unconditionally, so empty text still has one line.
  generator_.lines.push_back({0, lineHeight, 0.f});
  auto newLine = [&](int start) {
    generator_.lines.push_back({start, lineHeight, -lineHeight * static_cast<float>(generator_.lines.size())});
  };
  const float width = WrapWidth();
  // A width of 70 at font size 14 gives 70 / 7 = 10 characters per line. A rectangle narrower than
  // one character still takes one per line, and 0 turns wrapping off.
  const int perLine = width > 0 ? std::max(1, static_cast<int>(width / CharacterAdvance())) : 0;
  int index = 0;           // characters so far
  int lineStart = 0;       // first character of the current line
  int lastBreak = -1;      // first character after the line's last space, if any
  for (size_t i = 0; i < shown.size(); ++i) {
    if (IsContinuationByte(shown[i])) continue;
    const char c = shown[i];
    if (c == '\n') {
      // The newline occupies an index itself, so the next line starts one past it.
      lineStart = index + 1;
      lastBreak = -1;
      newLine(lineStart);
    } else if (perLine > 0 && index - lineStart >= perLine && c != ' ') {
      // This character does not fit: break after the line's last space, or here in a long word.
      lineStart = lastBreak > lineStart ? lastBreak : index;
      // With five per line, "ab cdef" overflows at e, index 5; the last break is 3, so the new
      // line starts at c. A space never triggers a wrap and may hang past the width.
      lastBreak = -1;
      newLine(lineStart);
    }
    if (c == ' ') lastBreak = index + 1;
    ++index;
  }
}

void Text::SetFields(const nlohmann::json& fields) {
  // A missing or wrongly typed field leaves the current value in place.
  if (auto it = fields.find("text"); it != fields.end() && it->is_string()) SetText(it->get<std::string>());
  if (auto it = fields.find("fontSize"); it != fields.end() && it->is_number_integer()) SetFontSize(it->get<int>());
  if (auto it = fields.find("alignment"); it != fields.end() && it->is_number_integer()) {
    const int a = it->get<int>();
    if (a >= 0 && a <= static_cast<int>(TextAnchor::LowerRight)) alignment = static_cast<TextAnchor>(a);
  }
}

// The generated lines are not copied; they follow at the next canvas update.
void Text::CopyFrom(const Text& source) {
  text_ = source.text_;
  fontSize_ = source.fontSize_;
  alignment = source.alignment;
  font = source.font;
}

void Canvas::ForceUpdateCanvases() {
  for (Text* text : LiveTexts())
    if (!text->IsDestroyed()) text->Generate();
}

}  // namespace Engine::UI
