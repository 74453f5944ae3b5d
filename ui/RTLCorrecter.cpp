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

// A run of other characters keeps its own left-to-right order, so its brackets already face
// the right way when it holds a letter or digit; a run of punctuation alone is placed among
// the Arabic letters from right to left, and its brackets must be mirrored.
bool RunHoldsLeftToRightText(std::u32string_view run) {
  for (char32_t c : run)
    if (c < 0x80 ? ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') || (c >= U'0' && c <= U'9')
                 : u_isalnum(static_cast<UChar32>(c)))
      return true;
  return false;
}

void MirrorBrackets(std::u32string& run) {
  for (char32_t& c : run)
    if (char32_t mirror = Mapping::Opposite(c)) c = mirror;
}

}  // namespace

void Correcter::ConcatenateNotArabicWithArabic(std::u32string& arabicCharList, std::u32string& notArabicCharList) {
  arabicCharList.append(notArabicCharList.rbegin(), notArabicCharList.rend());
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
  const int count = collection.Count();
  std::u32string output;
  std::u32string pending;
  output.reserve(chars.size());
  auto flush = [&] {
    if (pending.empty()) return;
    if (Settings::FlipBracket && !RunHoldsLeftToRightText(pending)) MirrorBrackets(pending);
    ConcatenateNotArabicWithArabic(output, pending);
  };
  // Walked from the end; `spacesRtl` tells, for the run of spaces being walked, whether it takes
  // the Arabic direction: it does when the character before or after the whole run is Arabic, so
  // a space between a word or number and Arabic stays on the side it was typed.
  bool spacesRtl = false;
  for (int i = count - 1; i >= 0; --i) {
    const CharacterInfo& info = chars[static_cast<size_t>(i)];
    bool rtl;
    if (info.IsSpace()) {
      if (i == count - 1 || !chars[static_cast<size_t>(i + 1)].IsSpace()) {
        int first = i;
        while (first > 0 && chars[static_cast<size_t>(first - 1)].IsSpace()) --first;
        spacesRtl = (i + 1 < count && IsRightToLeft(chars[static_cast<size_t>(i + 1)])) ||
                    (first > 0 && IsRightToLeft(chars[static_cast<size_t>(first - 1)]));
      }
      rtl = spacesRtl;
    } else {
      rtl = IsRightToLeft(info);
    }
    if (rtl) {
      flush();
      output.push_back(info.Character);
    } else {
      pending.push_back(info.Character);
    }
  }
  flush();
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
