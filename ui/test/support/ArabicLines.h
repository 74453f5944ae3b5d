#pragma once
// Generated lines of Arabic words and numbers, for comparing with FriBidi and for bench/rtl.
#include <random>
#include <string>
#include <vector>

namespace RtlTest {

// Words of the letters the shaping table covers (lam-alef pairs included, since any lam may be
// followed by an alef) except alef maksura, which joins only to the letter before it here and on
// both sides in the Unicode joining data; and numbers, joined by single spaces. With `withNumbers` a word and a
// number alternate at random, but two numbers never touch: FriBidi places numbers separated by
// a space from right to left, the correction keeps such a run in one left-to-right piece. With
// `withLatin` Latin words stand in for numbers too, and words are now and then bracketed or end
// in a mark.
inline std::vector<std::u32string> ArabicLines(size_t count, bool withNumbers, unsigned seed, bool withLatin = false) {
  static const char32_t marks[] = {U'!', U'.', U'?', 0x060C /* Arabic comma */, 0x061F /* Arabic question mark */};
  static const char32_t letters[] = {
      0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, 0x0628, 0x0629, 0x062A,
      0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633, 0x0634,
      0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x0643, 0x0644,
      0x0645, 0x0646, 0x0647, 0x0648, 0x064A, 0x067E, 0x0686, 0x0698, 0x06AF,
      0x0644, 0x0644, 0x0644,  // more lams, for more ligatures
  };
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::u32string> lines;
  lines.reserve(count);
  for (size_t n = 0; n < count; ++n) {
    std::u32string line;
    const int tokens = pick(1, 12);
    bool lastWasNumber = false;
    for (int t = 0; t < tokens; ++t) {
      if (!line.empty()) line.push_back(U' ');
      const bool bracketed = withLatin && pick(0, 7) == 0;
      if (bracketed) line.push_back(U'(');
      if (withNumbers && !lastWasNumber && t > 0 && pick(0, 3) == 0) {
        if (withLatin && pick(0, 1) == 0)
          for (int l = pick(1, 6); l > 0; --l) line.push_back(static_cast<char32_t>(U'a' + pick(0, 25)));
        else
          for (int d = pick(1, 5); d > 0; --d) line.push_back(static_cast<char32_t>(U'0' + pick(0, 9)));
        lastWasNumber = true;
      } else {
        for (int l = pick(1, 7); l > 0; --l) line.push_back(letters[pick(0, sizeof letters / sizeof *letters - 1)]);
        lastWasNumber = false;
      }
      if (bracketed) line.push_back(U')');
      if (withLatin && pick(0, 5) == 0) line.push_back(marks[pick(0, sizeof marks / sizeof *marks - 1)]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace RtlTest
