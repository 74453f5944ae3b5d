#pragma once
// FriBidi's shaping and reordering of one line, the reference our correction is held to: a
// right-to-left paragraph, Arabic presentation forms and ligatures on. Also used by bench/rtl.
#include <fribidi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace RtlTest {

class FriBidiReference {
 public:
  // The line in drawing order, as FriBidi shapes and reorders it.
  std::u32string Visual(const std::u32string& logical) {
    const auto len = static_cast<FriBidiStrIndex>(logical.size());
    str_.assign(logical.begin(), logical.end());
    types_.resize(logical.size());
    brackets_.resize(logical.size());
    levels_.resize(logical.size());
    joining_.resize(logical.size());
    fribidi_get_bidi_types(str_.data(), len, types_.data());
    fribidi_get_bracket_types(str_.data(), len, types_.data(), brackets_.data());
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), len, &base, levels_.data())) return {};
    fribidi_get_joining_types(str_.data(), len, joining_.data());
    fribidi_join_arabic(types_.data(), len, levels_.data(), joining_.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels_.data(), len, joining_.data(), str_.data());
    if (!fribidi_reorder_line(flags, types_.data(), len, 0, base, levels_.data(), str_.data(), nullptr)) return {};
    std::u32string out;
    out.reserve(str_.size());
    // A ligature leaves a filler where its second letter was. The non-joining hamza keeps its
    // nominal code point; we draw it with its isolated form, the same glyph.
    for (FriBidiChar c : str_)
      if (c != FRIBIDI_CHAR_FILL) out.push_back(c == 0x0621 ? U'\uFE80' : static_cast<char32_t>(c));
    return out;
  }

 private:
  std::vector<FriBidiChar> str_;
  std::vector<FriBidiCharType> types_;
  std::vector<FriBidiBracketType> brackets_;
  std::vector<FriBidiLevel> levels_;
  std::vector<FriBidiArabicProp> joining_;
};

}  // namespace RtlTest
