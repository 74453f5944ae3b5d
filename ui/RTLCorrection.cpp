/*
 * Compares the text element with the state recorded after the last correction and, on a
 * difference, rebuilds its content from `Text`. A correction strips the colour tags, shapes and
 * reorders the characters, then has the engine lay out each line to learn where it wraps. Awake
 * collects the ancestors and Start finds the text element, both of which Update relies on.
 * `OldText` holds the component's own output, so Update can tell it from new input. Writing `Text`
 * alone triggers nothing; Correct must then be called.
 */
#include "ui/RTLCorrection.h"

// Must come before the include: pcre2.h maps its generic names to the 8-bit functions by this
// width, which suits UTF-8 text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/ui/GRoot.h"
#include "ui/RTLCorrecter.h"
#include "ui/TextCodePoints.h"

namespace {

using Engine::UI::TextAnchor;

bool RightToLeftMode() { return UIPackage::GRoot::inst().rightToLeft(); }

Engine::Vector2 ScreenSize() {
  return {static_cast<float>(Engine::Screen::width), static_cast<float>(Engine::Screen::height)};
}

// The pieces of `text` between spaces, in reverse order, joined by spaces again.
std::u32string ReverseWords(std::u32string_view text) {
  // Consecutive spaces give empty pieces, so spacing and length survive and a second call restores
  // the input: "a  b" splits into "a", "", "b" and becomes "b  a".
  std::vector<std::u32string_view> words;
  size_t start = 0;
  while (true) {
    const size_t space = text.find(U' ', start);
    words.push_back(text.substr(start, space == std::u32string_view::npos ? std::u32string_view::npos : space - start));
    if (space == std::u32string_view::npos) break;
    start = space + 1;
  }
  std::u32string out;
  out.reserve(text.size());
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (it != words.rbegin()) out.push_back(U' ');
    out.append(*it);
  }
  return out;
}

bool IsWhiteSpace(char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x00A0 || c == 0x3000; }

// The result is a view into the caller's characters, so their buffer must outlive it.
std::u32string_view Trim(std::u32string_view s) {
  while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
  return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a replacement is not scanned again and the
  // loop ends even if `to` contains `from`.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// The compiled pattern, once; nullptr if it did not compile (then no tag is removed).
const pcre2_code* Pattern() {
  // A failed compilation is cached as well: the null pointer stays and later calls do not retry.
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return std::unique_ptr<pcre2_code, CodeDeleter>(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(RTLCorrection::pattern), PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr));
  }();
  return code.get();
}

}  // namespace

RTLCorrection::RTLCorrection() : OldScreenRect(ScreenSize()) {}

void RTLCorrection::Awake() {
  if (!RightToLeftMode()) SetEnabled(false);
  GetRectTransformParents(OldRectTransformParents);
}

// Left anchors move to the right edge at the same height; centred and right ones stay as they are.
void RTLCorrection::Start() {
  txt = GetComponent<Engine::UI::Text>();
  if (txt) {
    switch (txt->alignment) {
      case TextAnchor::UpperLeft: txt->alignment = TextAnchor::UpperRight; break;
      case TextAnchor::MiddleLeft: txt->alignment = TextAnchor::MiddleRight; break;
      case TextAnchor::LowerLeft: txt->alignment = TextAnchor::LowerRight; break;
      default: break;
    }
  }
  rectTransform = GetComponent<Engine::RectTransform>();
  oldNumberStyle = NumberStyle;
}

void RTLCorrection::Update() {
  if (!RightToLeftMode()) SetEnabled(false);
  if (!txt) return;
  // Content other than what the last correction wrote is a new logical text.
  const bool textChanged = txt->text() != OldText;
  if (textChanged) Text = txt->text();
  const Engine::Vector2 deltaSize = rectTransform ? rectTransform->sizeDelta : Engine::Vector2();
  // The squared limit of 1e-10 means a size difference below 0.00001 counts as none. The ancestor
  // check stands last because it resets flags, and it runs only when everything before it is
  // equal.
  const bool same = !textChanged && OldFontSize == txt->fontSize() &&
                    (deltaSize - OldDeltaSize).sqrMagnitude() < 1e-10f && txt->enabled() == OldEnabled &&
                    OldScreenRect == ScreenSize() && oldNumberStyle == NumberStyle && oldFlipBracket == FlipBracket &&
                    !CheckRectTransformParentsIfChanged();
  if (same) return;
  Correct();
  oldNumberStyle = NumberStyle;
  oldFlipBracket = FlipBracket;
  OldFontSize = txt->fontSize();
  OldDeltaSize = deltaSize;
  OldEnabled = txt->enabled();
  OldScreenRect = ScreenSize();
}

// The walk starts at the parent: the object's own rectangle is watched through its sizeDelta in
// Update.
void RTLCorrection::GetRectTransformParents(std::vector<Engine::Ref<Engine::RectTransform>>& list) const {
  for (Engine::Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    if (auto* rect = t->gameObject()->GetComponent<Engine::RectTransform>()) list.emplace_back(rect);
}

bool RTLCorrection::CheckRectTransformParentsIfChanged() {
  bool changed = false;
  // No early exit at the first hit: two changed ancestors are both reset here and cause one
  // correction instead of two.
  for (const auto& rect : OldRectTransformParents) {
    if (!rect) continue;
    Engine::Transform* t = rect->transform();
    if (t && t->hasChanged) {
      changed = true;
      t->hasChanged = false;
    }
  }
  return changed;
}

// Collects the distinct tags first and deletes them afterwards, so match offsets stay valid during
// the scan. "<color=red>Hi</color>" yields two tags and leaves "Hi".
std::string RTLCorrection::RemoveUBBTag(const std::string& text) {
  const pcre2_code* code = Pattern();
  if (!code || text.empty()) return text;
  const uint32_t tagGroup = pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>("tag"));
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
  std::vector<std::string> tags;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE at = 0;
  while (at < text.size()) {
    const int rc = pcre2_match(code, subject, text.size(), at, 0, match.get(), nullptr);
    if (rc < 0) break;  // no further match (a match error leaves the rest as it is)
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    // rc is the highest matched group plus one. Plain text matches group 2 and gives rc 3, which
    // exceeds the tag group 1 though that group took no part, hence the test for an unset offset.
    if (static_cast<uint32_t>(rc) > tagGroup && ovector[2 * tagGroup] != PCRE2_UNSET) {
      std::string tag = text.substr(ovector[0], ovector[1] - ovector[0]);
      if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
    }
    // Stepping one unit past an empty match keeps the loop moving.
    at = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
  }
  std::string out = text;
  for (const std::string& tag : tags) ReplaceAll(out, tag, "");
  return out;
}

void RTLCorrection::Correct() {
  if (!txt) return;
  if (Text.empty()) {
    txt->SetText("");
    OldText.clear();
    return;
  }
  // Tags are removed before the reordering, which could move their "<" and ">" apart and hide them
  // from the pattern.
  const std::u32string corrected = ArabicShaping::RTLCorrecter::Correct(
      Halvorn::UI::TextCodePoints::FromUtf8(RemoveUBBTag(Text)), FlipBracket, NumberStyle);
  txt->SetText("");
  std::string accumulator;
  size_t start = 0;
  while (true) {
    const size_t end = corrected.find(U'\n', start);
    const std::u32string_view line = std::u32string_view(corrected).substr(
        start, end == std::u32string::npos ? std::u32string::npos : end - start);
    // The engine wraps from the left end, so the words go in logical order for the wrapping and
    // each wrapped line is turned back into drawing order.
    const std::u32string content = ReverseWords(line);
    txt->SetText(Halvorn::UI::TextCodePoints::ToUtf8(content));
    // Forces the layout now, so the generator's lines describe the content just set.
    Engine::UI::Canvas::ForceUpdateCanvases();
    const auto& lines = txt->cachedTextGenerator().lines;
    for (size_t k = 0; k < lines.size(); ++k) {
      // Clamps an index to the content, and the max below keeps `to` from falling under `from`,
      // where the unsigned subtraction would wrap.
      auto index = [&](int charIdx) { return std::min(static_cast<size_t>(std::max(charIdx, 0)), content.size()); };
      const size_t from = index(lines[k].startCharIdx);
      const size_t to = k + 1 < lines.size() ? std::max(index(lines[k + 1].startCharIdx), from) : content.size();
      Halvorn::UI::TextCodePoints::AppendUtf8(
          accumulator, Trim(ReverseWords(std::u32string_view(content).substr(from, to - from))));
      accumulator.push_back('\n');
    }
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  ReplaceAll(accumulator, "\u060C ", " \u060C");
  while (!accumulator.empty() && accumulator.back() == '\n') accumulator.pop_back();
  txt->SetText(accumulator);
  // Recorded so the next Update does not take this output for a new logical text.
  OldText = accumulator;
}

void RTLCorrection::SetFields(const nlohmann::json& fields) {
  if (auto it = fields.find("NumberStyle"); it != fields.end() && it->is_number_integer()) {
    const int style = it->get<int>();
    // A number outside 0 to 2 is ignored and the current style stays.
    if (style >= 0 && style <= 2) NumberStyle = static_cast<ArabicShaping::NumberStyles>(style);
  }
  if (auto it = fields.find("FlipBracket"); it != fields.end() && it->is_boolean()) FlipBracket = it->get<bool>();
}

// Copies the two settings only; the recorded state and references belong to each component's own
// object.
void RTLCorrection::CopyFrom(const RTLCorrection& source) {
  NumberStyle = source.NumberStyle;
  FlipBracket = source.FlipBracket;
}
