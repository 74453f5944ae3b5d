#include "ui/RTLCorrecter.h"

#include <unicode/uchar.h>

#include "ui/Diacritics.h"
#include "ui/TextCodePoints.h"

namespace ArabicShaping {

namespace {

using Shapes = ArabicLetterShapes;
using Mapping = UnicodeContextualMapping;

bool IsNumberCategory(int8_t type) {
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool IsPunctuationCategory(int8_t type) {
  return type == U_CONNECTOR_PUNCTUATION || type == U_DASH_PUNCTUATION || type == U_START_PUNCTUATION ||
         type == U_END_PUNCTUATION || type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION ||
         type == U_OTHER_PUNCTUATION;
}

// Drawn right to left: a table letter or ligature, or any other letter of a right-to-left script
// (Persian keheh and yeh, Urdu letters, Hebrew), which the table does not shape but must not
// leave in left-to-right order either.
bool IsRightToLeft(const CharacterInfo& info) {
  if (info.IsArabic) return true;
  if (info.Character < 0x0590) return false;
  const UCharDirection d = u_charDirection(static_cast<UChar32>(info.Character));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// Characters without a direction of their own: spaces, punctuation, symbols, brackets, emoji.
bool IsNeutral(char32_t c) {
  if (c < 0x80) return !((c | 0x20) >= U'a' && (c | 0x20) <= U'z') && !(c >= U'0' && c <= U'9');
  switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_WHITE_SPACE_NEUTRAL: case U_OTHER_NEUTRAL: case U_COMMON_NUMBER_SEPARATOR:
    case U_EUROPEAN_NUMBER_SEPARATOR: case U_EUROPEAN_NUMBER_TERMINATOR: case U_BLOCK_SEPARATOR:
    case U_SEGMENT_SEPARATOR:
      return true;
    default:
      return false;
  }
}

bool IsDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

// A terminator such as "%" or "$" next to a digit belongs to the number.
bool IsNumberTerminator(char32_t c, char32_t neighbour) {
  return IsDigit(neighbour) && u_charDirection(static_cast<UChar32>(c)) == U_EUROPEAN_NUMBER_TERMINATOR;
}

int32_t BracketType(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_BIDI_PAIRED_BRACKET_TYPE);
}
bool IsOpening(char32_t c) { return BracketType(c) == U_BPT_OPEN; }
bool IsClosing(char32_t c) { return BracketType(c) == U_BPT_CLOSE; }

// Which characters are drawn in the right-to-left stream. Arabic letters are; a run of other
// characters keeps its left-to-right order, except the neutrals at its two ends that face
// Arabic text (or the line's ends: the line is right to left), which take the Arabic direction
// as the Unicode rules resolve them: "abc عرب" keeps its space between the two words, and
// "مرحبا!?" its marks in typed order. A bracket that opens at a run's start or closes at its
// end encloses the run's own text and stays with it. A line without right-to-left text keeps
// its order whole.
void RightToLeftPlacement(const std::vector<CharacterInfo>& chars, std::vector<uint8_t>& rtl) {
  const size_t count = chars.size();
  rtl.assign(count, 0);
  bool any = false;
  for (size_t i = 0; i < count; ++i) any |= rtl[i] = IsRightToLeft(chars[i]);
  if (!any) return;
  for (size_t a = 0; a < count;) {
    if (rtl[a]) {
      ++a;
      continue;
    }
    size_t b = a;
    while (b < count && !rtl[b]) ++b;
    // The run is [a, b): peel neutrals off its end, then off its start.
    size_t end = b;
    while (end > a) {
      const char32_t c = chars[end - 1].Character;
      if (!IsNeutral(c) || IsClosing(c) || (end - 1 > a && IsNumberTerminator(c, chars[end - 2].Character))) break;
      rtl[--end] = true;
    }
    for (size_t i = a; i < end; ++i) {
      const char32_t c = chars[i].Character;
      if (!IsNeutral(c) || IsOpening(c) || (i + 1 < end && IsNumberTerminator(c, chars[i + 1].Character))) break;
      rtl[i] = true;
    }
    a = b;
  }
}

}  // namespace

void Correcter::ConcatenateNotArabicWithArabic(std::u32string& arabicCharList, std::u32string& notArabicCharList) {
  // Character by character: appending a reversed range would build a temporary string.
  arabicCharList.reserve(arabicCharList.size() + notArabicCharList.size());
  for (auto it = notArabicCharList.rbegin(); it != notArabicCharList.rend(); ++it) arabicCharList.push_back(*it);
  notArabicCharList.clear();
}

CharacterInfoCollection Correcter::Collect(std::u32string_view line) {
  const std::u32string text = Diacritics::RemoveDiacritics(line);
  CharacterInfoCollection collection;
  collection.CharactersInfo.reserve(text.size());
  for (char32_t c : text) {
    CharacterInfo info;
    info.Character = c;
    if (const ArabicLetter* letter = Mapping::GetArabicLetter(c)) {
      info.IsArabic = true;
      info.Shapes = letter->Shapes;
    } else {
      const int8_t type = u_charType(static_cast<UChar32>(c));
      info.IsNumber = IsNumberCategory(type);
      info.IsPunctuation = IsPunctuationCategory(type);
      info.IsBracket = Mapping::IsBracket(c);
    }
    collection.CharactersInfo.push_back(info);
  }
  return collection;
}

void Correcter::Shape(CharacterInfoCollection& collection) {
  for (int i = 0; i < collection.Count(); ++i) {
    CharacterInfo& current = *collection[i];
    if (current.IsArabic) {
      if (i != collection.Count() - 1 && Mapping::CheckIfCouldBeLigature(current.Character))
        Mapping::LigatureConvert(collection, i);
      if (!current.IsLigature) Mapping::Convert(collection, i);
      if (current.Shapes != Shapes::Isolated) {
        const CharacterInfo* prev = collection[i - 1];
        const CharacterInfo* next = collection[i + 1];
        if (prev && !prev->IsArabic) prev = nullptr;
        if (next && !next->IsArabic) next = nullptr;
        const bool prevAll = prev && prev->Shapes == Shapes::All;
        // A non-joining letter after this one (hamza) joins nothing: it cannot make this initial.
        const bool nextJoins = next && next->Shapes != Shapes::Isolated;
        if (nextJoins && current.Shapes == Shapes::All && !prevAll)
          current.ToLeadingLetter();
        else if (prevAll && current.Shapes == Shapes::All && nextJoins)
          current.ToMiddleLetter();
        else if (prevAll && (!next || current.Shapes == Shapes::End || next->Shapes != Shapes::All))
          current.ToFinishingLetter();
      }
    }
    if (current.IsNumber) current.Character = Numbers::Correct(current.Character, Settings::NumberStyle);
  }
}

std::u32string Correcter::Reorder(const CharacterInfoCollection& collection) {
  const auto& chars = collection.CharactersInfo;
  static thread_local std::vector<uint8_t> rtl;  // scratch, reused from line to line
  RightToLeftPlacement(chars, rtl);
  std::u32string output;
  std::u32string pending;
  output.reserve(chars.size());
  for (size_t i = chars.size(); i-- > 0;) {
    const CharacterInfo& info = chars[i];
    if (rtl[i]) {
      ConcatenateNotArabicWithArabic(output, pending);
      // Only a bracket drawn right to left is mirrored; one inside a left-to-right run already
      // faces the right way.
      const char32_t mirror = info.IsBracket && Settings::FlipBracket ? Mapping::Opposite(info.Character) : 0;
      output.push_back(mirror ? mirror : info.Character);
    } else {
      pending.push_back(info.Character);
    }
  }
  ConcatenateNotArabicWithArabic(output, pending);
  return output;
}

std::u32string Correcter::Repair(std::u32string_view line) {
  CharacterInfoCollection collection = Collect(line);
  Shape(collection);
  return Reorder(collection);
}

std::u32string RTLCorrecter::Correct(std::u32string_view text, bool flipBracket, NumberStyles numberStyle) {
  Settings::NumberStyle = numberStyle;
  Settings::FlipBracket = flipBracket;
  std::u32string out;
  out.reserve(text.size());
  size_t start = 0;
  std::u32string line;
  while (true) {
    const size_t end = text.find(NewLine, start);
    line.clear();
    for (char32_t c : text.substr(start, end == std::u32string_view::npos ? std::u32string_view::npos : end - start))
      if (c != U'\r') line.push_back(c);
    out += Correcter::Repair(line);
    if (end == std::u32string_view::npos) break;
    out.push_back(NewLine);
    start = end + 1;
  }
  return out;
}

std::string RTLCorrecter::Correct(std::optional<std::string_view> text, bool flipBracket, NumberStyles numberStyle) {
  if (!text) return {};
  return Halvorn::UI::TextCodePoints::ToUtf8(
      Correct(Halvorn::UI::TextCodePoints::FromUtf8(*text), flipBracket, numberStyle));
}

}  // namespace ArabicShaping
