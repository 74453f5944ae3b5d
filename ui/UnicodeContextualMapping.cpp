/*
 * Holds the shaping tables and applies them to single positions of a character collection. Lookups
 * go through one shared table object. The converting steps edit the collection in place, and their
 * order matters: ligatures are matched on the plain letters, so LigatureConvert has to see a
 * letter before Convert replaces it with its isolated form.
 */
#include "ui/UnicodeContextualMapping.h"

#include <algorithm>
#include <array>

#include "ui/CharacterInfo.h"

namespace ArabicShaping {

namespace {

constexpr char32_t kTableFirst = 0x0600;  // every table letter lies in U+0600 .. U+06FF
constexpr auto I = ArabicLetterShapes::Isolated;
constexpr auto E = ArabicLetterShapes::End;
constexpr auto A = ArabicLetterShapes::All;

struct Tables {
  // The letter table as a dictionary indexed by code point - U+0600; IsolatedUnicode 0 marks
  // no entry.
  std::array<ArabicLetter, 256> _generalUnicodeMap{};
  std::vector<ArabicLigatureLetter> _ligatureUnicodeMap;
  std::vector<char32_t> _ligatureFirstLetters;
  std::vector<std::pair<char32_t, char32_t>> _bracketOppositeUnicodeMap;  // both directions of each pair

  Tables() {
    const struct {
      char32_t letter, isolated;
      ArabicLetterShapes shapes;
    } letterTable[] = {
        {0x0621, 0xFE80, I}, {0x0622, 0xFE81, E}, {0x0623, 0xFE83, E}, {0x0624, 0xFE85, E},
        {0x0625, 0xFE87, E}, {0x0626, 0xFE89, A}, {0x0627, 0xFE8D, E}, {0x0628, 0xFE8F, A},
        {0x0629, 0xFE93, E}, {0x062A, 0xFE95, A}, {0x062B, 0xFE99, A}, {0x062C, 0xFE9D, A},
        {0x062D, 0xFEA1, A}, {0x062E, 0xFEA5, A}, {0x062F, 0xFEA9, E}, {0x0630, 0xFEAB, E},
        {0x0631, 0xFEAD, E}, {0x0632, 0xFEAF, E}, {0x0633, 0xFEB1, A}, {0x0634, 0xFEB5, A},
        {0x0635, 0xFEB9, A}, {0x0636, 0xFEBD, A}, {0x0637, 0xFEC1, A}, {0x0638, 0xFEC5, A},
        {0x0639, 0xFEC9, A}, {0x063A, 0xFECD, A}, {0x0641, 0xFED1, A}, {0x0642, 0xFED5, A},
        {0x0643, 0xFED9, A}, {0x0644, 0xFEDD, A}, {0x0645, 0xFEE1, A}, {0x0646, 0xFEE5, A},
        {0x0647, 0xFEE9, A}, {0x0648, 0xFEED, E}, {0x0649, 0xFEEF, E}, {0x064A, 0xFEF1, A},
        {0x067E, 0xFB56, A}, {0x0686, 0xFB7A, A}, {0x0698, 0xFB8A, E}, {0x06AF, 0xFB92, A},
    };
    // The slot is the low byte of the code point: 0x0628 fills slot 0x28. A letter outside U+0600
    // to U+06FF would index past the array, so it needs a larger table first.
    for (const auto& l : letterTable) _generalUnicodeMap[l.letter - kTableFirst] = {l.isolated, l.shapes};

    _ligatureUnicodeMap = {
        {{0x0644, 0x0622}, 0xFEF5, E},
        {{0x0644, 0x0623}, 0xFEF7, E},
        {{0x0644, 0x0625}, 0xFEF9, E},
        {{0x0644, 0x0627}, 0xFEFB, E},
    };
    // Each first letter is kept once; the four ligatures above all start with 0x0644, so the list
    // has one entry.
    for (const auto& lig : _ligatureUnicodeMap)
      if (std::find(_ligatureFirstLetters.begin(), _ligatureFirstLetters.end(), lig.Letters[0]) ==
          _ligatureFirstLetters.end())
        _ligatureFirstLetters.push_back(lig.Letters[0]);

    const std::pair<char32_t, char32_t> pairs[] = {
        {0x0028, 0x0029}, {0x003C, 0x003E}, {0x005B, 0x005D}, {0x007B, 0x007D},
        {0xFF08, 0xFF09}, {0xFF1C, 0xFF1E}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D},
    };
    // Storing both directions lets Opposite search by the first member alone: 0x0028 finds 0x0029,
    // and 0x0029 finds 0x0028.
    for (const auto& [open, close] : pairs) {
      _bracketOppositeUnicodeMap.emplace_back(open, close);
      _bracketOppositeUnicodeMap.emplace_back(close, open);
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

}  // namespace

const ArabicLetter* UnicodeContextualMapping::GetArabicLetter(char32_t letter) {
  // The range test must come before the indexing. Inside the range a slot may still be unused:
  // 0x0640 has no entry, so its zero IsolatedUnicode yields nullptr.
  if (letter < kTableFirst || letter >= kTableFirst + 256) return nullptr;
  const ArabicLetter& entry = T()._generalUnicodeMap[letter - kTableFirst];
  return entry.IsolatedUnicode ? &entry : nullptr;
}

bool UnicodeContextualMapping::CheckIfCouldBeLigature(char32_t letter) {
  const auto& firsts = T()._ligatureFirstLetters;
  return std::find(firsts.begin(), firsts.end(), letter) != firsts.end();
}

const std::vector<ArabicLigatureLetter>& UnicodeContextualMapping::Ligatures() { return T()._ligatureUnicodeMap; }

char32_t UnicodeContextualMapping::Opposite(char32_t c) {
  // Every bracket is one of these ASCII characters or a full-width form; anything else is
  // answered without a search.
  if (c < 0x80 ? (c != '(' && c != ')' && c != '<' && c != '>' && c != '[' && c != ']' && c != '{' && c != '}')
               : (c < 0xFF08 || c > 0xFF5D))
    return 0;
  for (const auto& [from, to] : T()._bracketOppositeUnicodeMap)
    if (from == c) return to;
  return 0;
}

bool UnicodeContextualMapping::LigatureConvert(CharacterInfoCollection& collection, int index) {
  CharacterInfo* first = collection[index];
  if (!first) return false;
  const char32_t letter = first->Character;
  // Capped by what is left of the collection, so index + k below stays inside it. It also limits
  // matches to five letters: a longer ligature added to the table would not be found.
  const int n = std::min(5, collection.Count() - index);
  // Longest first, so a long ligature would win over a shorter one it begins with. The present
  // entries all have two letters and match only in that pass.
  for (int length = n; length >= 0; --length) {
    for (const ArabicLigatureLetter& lig : T()._ligatureUnicodeMap) {
      if (lig.Letters.empty() || lig.Letters[0] != letter) continue;
      if (static_cast<int>(lig.Letters.size()) != length) continue;
      bool equal = true;
      for (int k = 0; k < length && equal; ++k) equal = collection[index + k]->Character == lig.Letters[k];
      if (!equal) continue;
      first->Character = lig.LigatureUnicode;
      first->IsLigature = true;
      first->Shapes = lig.Shapes;
      auto& list = collection.CharactersInfo;
      // Drops the letters the ligature absorbed and keeps the one at index. For 0x0644, 0x0627 the
      // first becomes 0xFEFB and the second goes, so Count falls by one and later indices move
      // down.
      list.erase(list.begin() + index + 1, list.begin() + index + length);
      return true;
    }
  }
  return false;
}

void UnicodeContextualMapping::Convert(CharacterInfoCollection& collection, int index) {
  CharacterInfo* info = collection[index];
  if (!info) return;
  // A character without an entry keeps both its value and Shapes. That covers a ligature already
  // formed, and makes a second call harmless, since isolated forms lie outside the table's range.
  if (const ArabicLetter* letter = GetArabicLetter(info->Character)) {
    info->Character = letter->IsolatedUnicode;
    info->Shapes = letter->Shapes;
  }
}

void UnicodeContextualMapping::ConvertBracke(CharacterInfoCollection& collection, int index) {
  CharacterInfo* info = collection[index];
  if (!info) return;
  // Mirroring is its own inverse, so calling this twice on a bracket restores it.
  if (char32_t mirror = Opposite(info->Character)) info->Character = mirror;
}

}  // namespace ArabicShaping
