#include "ui/Diacritics.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "ui/TextCodePoints.h"

namespace ArabicShaping {

namespace {

bool IsHaraka(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// True when composing could change the text; for most lines no character asks for it.
bool MayNeedComposing(std::u32string_view text) {
  for (char32_t c : text) {
    // Below U+0300 and in the Hebrew, Arabic and Syriac blocks only the Arabic madda and hamza
    // marks compose; the Unicode data is asked about everything else.
    if (c < 0x0300 || (c >= 0x0590 && c < 0x0800 && (c < 0x0653 || c > 0x0655))) continue;
    if (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NFC_QUICK_CHECK) != UNORM_YES) return true;
  }
  return false;
}

std::u32string Composed(std::u32string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::u32string(text);
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
  icu::UnicodeString result = nfc->normalize(source, status);
  if (U_FAILURE(status)) return std::u32string(text);
  std::u32string out(static_cast<size_t>(result.countChar32()), U'\0');
  UErrorCode copy = U_ZERO_ERROR;
  result.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), copy);
  return out;
}

}  // namespace

std::u32string Diacritics::RemoveDiacritics(std::u32string_view text) {
  std::u32string composed = MayNeedComposing(text) ? Composed(text) : std::u32string(text);
  std::erase_if(composed, IsHaraka);
  return composed;
}

std::string Diacritics::RemoveDiacritics(std::string_view utf8) {
  return Halvorn::UI::TextCodePoints::ToUtf8(RemoveDiacritics(Halvorn::UI::TextCodePoints::FromUtf8(utf8)));
}

}  // namespace ArabicShaping
