/*
 * Expands texts such as "{0,8:F2}" by replacing each placeholder with its argument, formatted and
 * padded. Format parses the placeholders and hands each argument to ToText, which picks a
 * formatter by the argument's kind. Integers and floating-point values are both turned into a
 * Number, a string of decimal digits with a scale, and the layout code works on that alone. A
 * letter with an optional precision selects a standard format; other non-empty numeric formats are
 * custom patterns, which are split into sections, analysed, rounded and then written. Malformed
 * texts raise FormatError.
 */
#include "core/CompositeFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace Halvorn {

namespace {

// Bounds on numbers read from a format text, so a hostile text cannot ask for huge output.
constexpr int kMaxPrecision = 99;
// ReadNumber refuses a value equal to its limit, so the largest index or alignment accepted is
// 999999.
constexpr int kMaxIndex = 1000000;
constexpr int kMaxAlignment = 1000000;

// A decimal number as digits: value = 0.digits × 10^scale. `digits` has no leading or trailing
// zeros and is empty for zero.
struct Number {
  // 125.5 is held as digits "1255" with scale 3, and 0.05 as "5" with scale -1. The scale is thus
  // the number of digits before the point when positive, and minus the number of zeros right after
  // it when negative.
  bool negative = false;
  std::string digits;
  int scale = 0;
  bool floating = false;  // floating-point values keep the sign of a zero
  bool IsZero() const { return digits.empty(); }
};

// Dropping a leading zero moves the point, so the scale falls with it; dropping a trailing zero
// changes nothing. "005" with scale 1 becomes "5" with scale -1, still 0.05. The sign is left
// alone, even for zero.
void Normalize(Number& n) {
  size_t lead = n.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    n.digits.clear();
    n.scale = 0;
    return;
  }
  n.digits.erase(0, lead);
  n.scale -= int(lead);
  n.digits.erase(n.digits.find_last_not_of('0') + 1);
}

Number FromUnsigned(uint64_t u, bool negative) {
  Number n;
  n.negative = negative;
  n.digits = std::to_string(u);
  n.scale = int(n.digits.size());
  Normalize(n);
  return n;
}

Number FromInteger(const FormatArg& a) {
  if (a.kind() == FormatArg::Kind::UInt) return FromUnsigned(std::get<uint64_t>(a.value()), false);
  int64_t v = std::get<int64_t>(a.value());
  // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude 2^63 does
  // not fit in an int64_t.
  uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  return FromUnsigned(mag, v < 0);
}

// Reads what std::to_chars wrote in scientific ("-1.25e+02") or fixed ("-125.5") form.
Number FromChars(std::string_view s) {
  Number n;
  n.floating = true;
  if (!s.empty() && s[0] == '-') {
    n.negative = true;
    s.remove_prefix(1);
  }
  size_t e = s.find('e');
  std::string_view mant = s.substr(0, e);
  size_t point = mant.find('.');
  std::string_view whole = mant.substr(0, point);
  n.digits.assign(whole);
  if (point != std::string_view::npos) n.digits.append(mant.substr(point + 1));
  // The scale starts as the count of digits before the point and the exponent is added to it:
  // "1.25e+02" gives digits "125" and scale 1 + 2 = 3. Leading zeros of a fixed text such as
  // "0.05" are counted here and taken back by Normalize.
  n.scale = int(whole.size());
  if (e != std::string_view::npos) {
    int exp = 0;
    std::string_view es = s.substr(e + 1);
    // std::from_chars does not accept a leading '+', so it has to be removed or the exponent would
    // be read as 0.
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp);
    n.scale += exp;
  }
  Normalize(n);
  return n;
}

// The value keeps its own type up to std::to_chars, so a float gets the shortest digits that
// identify it as a float: 0.1f gives "1", not the longer digits of its double value.
template <class F, class... P>
Number ToNumber(F v, P... how) {
  char buf[512];  // fixed output of the largest double with the largest precision fits
  auto r = std::to_chars(buf, buf + sizeof buf, v, how...);
  return FromChars(std::string_view(buf, r.ptr - buf));
}

// The number correctly rounded to `count` significant digits (count ≥ 1).
template <class F>
Number Significant(F v, int count) {
  return ToNumber(v, std::chars_format::scientific, count - 1);
}

// Without a precision, std::to_chars writes the fewest digits that read back as exactly the same
// value.
template <class F>
Number Shortest(F v) {
  return ToNumber(v, std::chars_format::scientific);
}

// The number correctly rounded to `decimals` digits after the point.
template <class F>
Number Fixed(F v, int decimals) {
  return ToNumber(v, std::chars_format::fixed, decimals);
}

// Keeps the first `pos` digits, rounding half away from zero on the dropped ones.
void RoundHalfUp(Number& n, int pos) {
  // With no digits to drop the number is already exact at this position, and the lookup of
  // digits[pos] below stays in range.
  if (pos >= int(n.digits.size())) return;
  // Position 0 keeps no digit but can still round up to one: 0.5 to no decimals becomes 1. A
  // negative position means the first digit lies further right than the rounding place, so the
  // result is zero.
  bool up = pos >= 0 && n.digits[pos] >= '5';
  n.digits.resize(std::max(pos, 0));
  if (up) {
    while (!n.digits.empty() && n.digits.back() == '9') n.digits.pop_back();
    // All kept digits were nines, or none were kept, so the carry makes a new leading 1 one place
    // higher. 9.96 to two digits goes from "99" to "1" while the scale rises from 1 to 2, giving
    // 10.
    if (n.digits.empty()) {
      n.digits.assign(1, '1');
      n.scale++;
    } else {
      n.digits.back()++;
    }
  }
  Normalize(n);
  // An integer has no negative zero, while a floating-point value that rounds to zero keeps its
  // sign.
  if (n.IsZero() && !n.floating) n.negative = false;
}

std::string Sign(const Number& n) { return n.negative ? "-" : ""; }

// Works from the right so that an insertion does not shift the places still to come: "1234567"
// becomes "1234,567", then "1,234,567". It must get bare digits, since a sign would be counted as
// one.
void Group(std::string& s) {
  for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), 1, ',');
}

// Digits before the point, zero-padded to `minDigits`.
std::string IntegerPart(const Number& n, int minDigits) {
  std::string s;
  // Digits run out before the scale when trailing zeros were stripped, so they are put back: "12"
  // with scale 4 gives "1200". For a scale of 0 or less there is no digit before the point, and
  // only `minDigits` makes a "0" appear.
  if (n.scale > 0) {
    s = n.digits.substr(0, size_t(n.scale));
    s.append(size_t(n.scale) - s.size(), '0');
  }
  if (int(s.size()) < minDigits) s.insert(0, size_t(minDigits) - s.size(), '0');
  return s;
}

// `count` digits after the point.
std::string FractionPart(const Number& n, int count) {
  std::string s;
  for (int k = 0; k < count; k++) {
    // An index below 0 is a zero between the point and the first digit, and one past the end is a
    // stripped trailing zero. For 0.05 (scale -1), k = 0 gives '0' and k = 1 gives '5'.
    int i = n.scale + k;
    s += i >= 0 && i < int(n.digits.size()) ? n.digits[size_t(i)] : '0';
  }
  return s;
}

// Digits past `decimals` are cut, not rounded, so the caller must round first. The sign is added
// after grouping and also shows on a floating-point zero: -0.001 with F2 gives "-0.00".
std::string FixedText(const Number& n, int decimals, bool group) {
  std::string s = IntegerPart(n, 1);
  if (group) Group(s);
  if (decimals > 0) {
    s += '.';
    s += FractionPart(n, decimals);
  }
  return Sign(n) + s;
}

std::string Exponent(int exp, char expChar, bool plus, int minDigits) {
  std::string d = std::to_string(std::abs(exp));
  if (int(d.size()) < minDigits) d.insert(0, size_t(minDigits) - d.size(), '0');
  std::string s(1, expChar);
  if (exp < 0)
    s += '-';
  else if (plus)
    s += '+';
  return s + d;
}

std::string ScientificText(const Number& n, int decimals, char expChar) {
  std::string s(1, n.IsZero() ? '0' : n.digits[0]);
  if (decimals > 0) {
    s += '.';
    for (int k = 1; k <= decimals; k++) s += k < int(n.digits.size()) ? n.digits[size_t(k)] : '0';
  }
  // The scale counts from a point before the first digit, and here one digit stands before it,
  // hence the minus 1: 125 has scale 3 and is written with E+002. Zero has no first digit, so its
  // exponent is fixed at 0.
  return Sign(n) + s + Exponent(n.IsZero() ? 0 : n.scale - 1, expChar, true, 3);
}

// The general form: plain digits unless the exponent is too large or too small for `maxDigits`.
std::string GeneralText(const Number& n, int maxDigits, char expChar) {
  if (n.IsZero()) return Sign(n) + "0";
  std::string s;
  // 0.0001 has scale -3 and is still written plainly; 0.00001 has scale -4 and becomes "1E-05".
  if (n.scale > maxDigits || n.scale < -3) {
    s = n.digits.substr(0, 1);
    if (n.digits.size() > 1) {
      s += '.';
      s.append(n.digits, 1);
    }
    s += Exponent(n.scale - 1, expChar, true, 2);
  } else {
    s = IntegerPart(n, 1);
    if (n.scale < int(n.digits.size())) {
      s += '.';
      // A negative scale stands for zeros between the point and the first digit: 0.05 is written
      // as "0", ".", "0", "5".
      if (n.scale < 0) s.append(size_t(-n.scale), '0');
      s += n.digits.substr(size_t(std::max(n.scale, 0)));
    }
  }
  return Sign(n) + s;
}

template <class F>
std::string ShortestText(F v) {
  Number n = Shortest(v);
  // Plain digits are kept up to this many places even when the number has few digits of its own:
  // the double 1e14 (scale 15) is written out in full, and 1e15 (scale 16) becomes "1E+15".
  int least = std::is_same_v<F, float> ? 7 : 15;
  return GeneralText(n, std::max(int(n.digits.size()), least), 'E');
}

std::string HexText(const FormatArg& a, bool upper, int minDigits) {
  uint64_t u = a.kind() == FormatArg::Kind::UInt ? std::get<uint64_t>(a.value())
                                                 : uint64_t(std::get<int64_t>(a.value()));
  // -1 from an 8-bit source gives "FF", not sixteen F's. The test for 64 is needed because
  // shifting a 64-bit value by 64 is undefined.
  if (a.bits() < 64) u &= (uint64_t(1) << a.bits()) - 1;  // two's complement in the source width
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
  std::string s(buf, r.ptr);
  if (upper) std::transform(s.begin(), s.end(), s.begin(), [](char c) { return char(std::toupper(c)); });
  if (int(s.size()) < minDigits) s.insert(0, size_t(minDigits) - s.size(), '0');
  return s;
}

// Reached for a letter that the switch of the argument's type does not list, such as 'D' for a
// floating-point value.
[[noreturn]] void InvalidSpecifier() { throw FormatError("Format specifier was invalid."); }

// ---- custom numeric formats ("#,##0.00", "0%", "0.###E+0", "pos;neg;zero") ----

// Walks a format section: quoted ('...' or "...") and escaped (\x) characters go to `literal`,
// every other character's index to `special`, which returns the index it consumed up to.
template <class Special, class Literal>
void Scan(std::string_view s, Special special, Literal literal) {
  // Inside quotes only the same quote character ends the run, so the other quote and the backslash
  // are plain text there. An unclosed quote runs to the end of the section, and a backslash as the
  // last character yields nothing.
  char quote = 0;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        literal(c);
    } else if (c == '\\') {
      if (i + 1 < s.size()) literal(s[++i]);
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      i = special(i);
    }
  }
}

// Only a ';' outside quotes and not escaped separates sections. The result holds at least one
// section, possibly empty, and its views point into `f`.
std::vector<std::string_view> Sections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0;
  Scan(
      f,
      [&](size_t i) {
        if (f[i] == ';') {
          out.push_back(f.substr(start, i - start));
          start = i + 1;
        }
        return i;
      },
      [](char) {});
  out.push_back(f.substr(start));
  return out;
}

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// Where a scientific-notation marker starts at i ("E0", "E+0", "e-00"), how long it is.
size_t ExponentMarker(std::string_view s, size_t i) {
  // Returns 0 when no '0' follows, which makes the letter ordinary text. "E0" gives 2 and "E+00"
  // gives 4.
  if (s[i] != 'E' && s[i] != 'e') return 0;
  size_t j = i + 1;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) j++;
  if (j >= s.size() || s[j] != '0') return 0;
  while (j < s.size() && s[j] == '0') j++;
  return j - i;
}

// What one section asks for, gathered before anything is written because rounding needs the
// totals. "#,##0.0#" gives intPlaces 4, firstZero 3, fracPlaces 2, lastFracZero 0 and grouping on.
struct Layout {
  int intPlaces = 0;   // '0' and '#' before the point
  int firstZero = -1;  // index of the first '0' among them
  int fracPlaces = 0;
  int lastFracZero = -1;
  bool grouping = false;
  int scaleShift = 0;  // decimal exponent added by '%', '‰' and scaling commas
  bool scientific = false;
};

Layout Analyse(std::string_view s) {
  Layout l;
  bool afterPoint = false;
  // What a comma means depends on what comes after it, so commas are held back. A further digit
  // place turns them into grouping; the point or the end of the section makes each one divide by
  // 1000. "0,," writes 1234567890 as "1235".
  int pendingCommas = 0;
  auto special = [&](size_t i) {
    char c = s[i];
    if (c == '0' || c == '#') {
      if (afterPoint) {
        if (c == '0') l.lastFracZero = l.fracPlaces;
        l.fracPlaces++;
      } else {
        if (pendingCommas > 0 && l.intPlaces > 0) l.grouping = true;
        pendingCommas = 0;
        if (c == '0' && l.firstZero < 0) l.firstZero = l.intPlaces;
        l.intPlaces++;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      l.scaleShift -= 3 * pendingCommas;
      pendingCommas = 0;
    } else if (c == ',' && !afterPoint) {
      // Commas before the first digit place have no effect.
      if (l.intPlaces > 0) pendingCommas++;
    } else if (c == '%') {
      l.scaleShift += 2;
    } else if (s.substr(i, kPerMille.size()) == kPerMille) {
      l.scaleShift += 3;
      i += kPerMille.size() - 1;
    } else if (size_t len = ExponentMarker(s, i)) {
      l.scientific = true;
      i += len - 1;
    }
    return i;
  };
  Scan(s, special, [](char) {});
  // Without a point, the commas still pending at the end are scaling commas; with one, they were
  // settled when the point was reached.
  if (!afterPoint) l.scaleShift -= 3 * pendingCommas;
  return l;
}

// Writes one section for an already rounded number; the sign is the caller's business.
std::string Emit(std::string_view s, const Layout& l, const Number& n, int exponent) {
  // Every place from the first '0' up to the point must show a digit, even where a '#' follows:
  // "#,##0" needs one digit and "0##" needs three.
  int minInt = l.firstZero < 0 ? 0 : l.intPlaces - l.firstZero;
  std::string intDigits = IntegerPart(n, minInt);
  std::string frac = FractionPart(n, l.fracPlaces);
  int fracShown = int(frac.find_last_not_of('0') + 1);  // npos+1 == 0 when all zeros
  // Trailing zeros of the fraction are dropped, but not before the last '0' place: 1.5 gives "1.5"
  // with "0.0##" and "1.50" with "0.00#".
  fracShown = std::max(fracShown, l.lastFracZero + 1);

  std::string out;
  int L = int(intDigits.size());
  int emitted = 0;  // integer digits written so far
  auto emitDigits = [&](int count) {
    for (int k = 0; k < count; k++, emitted++) {
      out += intDigits[size_t(emitted)];
      int right = L - 1 - emitted;
      // A comma follows a digit when a multiple of three digits is still to come: in 1234567,
      // after the 1 (six left) and after the 4 (three left).
      if (l.grouping && right > 0 && right % 3 == 0) out += ',';
    }
  };
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false;
  auto special = [&](size_t i) {
    char c = s[i];
    if (c == '0' || c == '#') {
      if (afterPoint) {
        if (fracSeen < fracShown) out += frac[size_t(fracSeen)];
        fracSeen++;
      } else {
        // With more digits than places the gap is negative and the first place writes the surplus
        // too: 5 digits in 3 places are written 3, 1, 1. With fewer digits the first `gap` places
        // write nothing. For a zero with only '#' places there are no digits, so none of them
        // writes.
        int gap = l.intPlaces - L;  // placeholders left of the number's first digit
        if (intSeen == 0 && gap < 0)
          emitDigits(1 - gap);
        else if (intSeen >= gap)
          emitDigits(1);
        intSeen++;
      }
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      // With no place before the point, the whole integer part is written here, so ".00" shows
      // 12.5 as "12.50".
      if (l.intPlaces == 0) emitDigits(L);
      // The point goes away with the fraction: "0.##" writes 3 as "3".
      if (fracShown > 0) out += '.';
    } else if (c == ',') {
      // grouping and scaling only, never printed as written
    } else if (size_t len = ExponentMarker(s, i)) {
      bool plus = s[i + 1] == '+';
      // The number of zeros in the marker, without the letter and its sign, is the least number of
      // exponent digits: "E+00" asks for two.
      int zeros = int(len) - (s[i + 1] == '+' || s[i + 1] == '-' ? 2 : 1);
      out += Exponent(exponent, c, plus, zeros);
      i += len - 1;
    } else {
      // Percent signs come through here and are printed; their effect on the value was already
      // applied through scaleShift.
      out += c;
    }
    return i;
  };
  Scan(s, special, [&](char c) { out += c; });
  return out;
}

std::string CustomText(const Number& value, std::string_view format) {
  std::vector<std::string_view> sections = Sections(format);
  size_t section = 0;
  // An empty second section does not count, so negative numbers then use the first one with a
  // minus sign in front.
  if (value.IsZero() && sections.size() >= 3)
    section = 2;
  else if (value.negative && sections.size() >= 2 && !sections[1].empty())
    section = 1;
  // Runs at most twice, since the second pass is made with section 2, which cannot ask for
  // another.
  for (;;) {
    std::string_view s = sections[section];
    Layout l = Analyse(s);
    Number n = value;
    int exponent = 0;
    // Zero must keep scale 0, or IntegerPart would pad it with zeros for a positive shift.
    if (!n.IsZero()) n.scale += l.scaleShift;
    if (l.scientific) {
      RoundHalfUp(n, std::max(l.intPlaces + l.fracPlaces, 1));
      if (!n.IsZero()) {
        // Read after rounding, because a carry can raise the scale. 12345 with "00.0E+0" is
        // rounded to three digits, "123" with scale 5; the exponent is 5 - 2 = 3 and the result is
        // "12.3E+3".
        exponent = n.scale - l.intPlaces;
        n.scale = l.intPlaces;
      }
    } else {
      // The digits to keep are those before the point plus the decimals of the section. The scale
      // already includes the percent or thousands shift, so rounding applies to the value as it
      // will be shown.
      RoundHalfUp(n, n.scale + l.fracPlaces);
    }
    if (n.IsZero() && !value.IsZero() && sections.size() >= 3 && section != 2) {
      section = 2;  // rounded away to zero: the zero section applies
      continue;
    }
    std::string out = Emit(s, l, n, exponent);
    // The second section brings its own sign, so "0;(0)" writes -5 as "(5)". In the first one a
    // minus is added unless the number rounded to zero: -0.2 with "0" gives "0".
    return (section == 0 && n.negative && !n.IsZero() ? "-" : "") + out;
  }
}

// ---- standard numeric formats ----

struct Standard {
  char letter = 0;      // 0 for a custom format
  int precision = -1;  // -1 when not given
};

// Splits a standard format into letter and precision. A letter followed by anything but digits, as
// in "D2x", is a custom format. Unknown letters are returned as well and are refused later by the
// switches.
Standard ParseStandard(std::string_view f) {
  Standard st;
  if (f.empty()) return st;
  if (!std::isalpha(static_cast<unsigned char>(f[0]))) return st;
  std::string_view rest = f.substr(1);
  // Nine digits at most always fit an int, so the conversion below cannot overflow.
  if (rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return st;
  st.letter = f[0];
  if (!rest.empty()) {
    std::from_chars(rest.data(), rest.data() + rest.size(), st.precision);
    if (st.precision > kMaxPrecision) throw FormatError("Precision specifier is too large.");
  }
  return st;
}

// Works on the exact decimal digits throughout, with ties rounded away from zero; only hexadecimal
// goes back to the stored bits.
std::string IntegerText(const FormatArg& a, std::string_view f) {
  Standard st = ParseStandard(f);
  Number n = FromInteger(a);
  if (f.empty()) return Sign(n) + (n.IsZero() ? "0" : IntegerPart(n, 1));
  if (!st.letter) return CustomText(n, f);
  int p = st.precision;
  switch (st.letter) {
    case 'D': case 'd':
      // The precision is a minimum count of digits, with the sign outside it: -42 with D5 gives
      // "-00042".
      return Sign(n) + IntegerPart(n, std::max(p, 1));
    case 'X': case 'x':
      return HexText(a, st.letter == 'X', p);
    case 'F': case 'f':
      return FixedText(n, p < 0 ? 2 : p, false);
    case 'N': case 'n':
      return FixedText(n, p < 0 ? 2 : p, true);
    case 'P': case 'p':
      // Multiplies by 100 by moving the point, so no digit is lost.
      if (!n.IsZero()) n.scale += 2;
      return FixedText(n, p < 0 ? 2 : p, true) + " %";
    case 'E': case 'e':
      p = p < 0 ? 6 : p;
      RoundHalfUp(n, p + 1);
      return ScientificText(n, p, st.letter);
    case 'G': case 'g':
      if (p <= 0) return Sign(n) + (n.IsZero() ? "0" : IntegerPart(n, 1));
      RoundHalfUp(n, p);
      // After rounding to p digits, a number with more than p places before the point turns
      // scientific: 1234 with G2 gives "1.2E+03".
      return GeneralText(n, p, st.letter == 'G' ? 'E' : 'e');
    case 'R': case 'r':
      return Sign(n) + (n.IsZero() ? "0" : IntegerPart(n, 1));
  }
  InvalidSpecifier();
}

template <class F>
std::string FloatingText(F v, std::string_view f) {
  // Checked before the format is parsed, because these values have no digits; the format is
  // ignored for them, even an invalid one.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  Standard st = ParseStandard(f);
  if (f.empty()) return ShortestText(v);
  // A custom format rounds the 15 (float: 7) significant digits again, while F rounds the stored
  // binary value. 2.675 is stored slightly below that, so "0.00" gives "2.68" and F2 gives "2.67".
  if (!st.letter) return CustomText(Significant(v, std::is_same_v<F, float> ? 7 : 15), f);
  int p = st.precision;
  switch (st.letter) {
    case 'F': case 'f':
      p = p < 0 ? 2 : p;
      return FixedText(Fixed(v, p), p, false);
    case 'N': case 'n':
      p = p < 0 ? 2 : p;
      return FixedText(Fixed(v, p), p, true);
    case 'P': case 'p': {
      p = p < 0 ? 2 : p;
      // Two extra decimals are kept because the shift by 100 moves them before the point: 0.12345
      // with P1 is rounded to 0.123 and shown as "12.3 %".
      Number n = Fixed(v, p + 2);
      if (!n.IsZero()) n.scale += 2;
      return FixedText(n, p, true) + " %";
    }
    case 'E': case 'e':
      p = p < 0 ? 6 : p;
      return ScientificText(Significant(v, p + 1), p, st.letter);
    case 'G': case 'g':
      if (p <= 0) return ShortestText(v);
      return GeneralText(Significant(v, p), p, st.letter == 'G' ? 'E' : 'e');
    case 'R': case 'r':
      return ShortestText(v);
  }
  InvalidSpecifier();
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter takes up
// one column of padding.
size_t CodePoints(std::string_view s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Needs a digit at `i` and leaves `i` on the first character after the number. The limit is tested
// after each digit, so a long run of digits is refused before `v` can overflow.
int ReadNumber(std::string_view f, size_t& i, int limit) {
  if (i >= f.size() || f[i] < '0' || f[i] > '9') throw FormatError("Input string was not in a correct format.");
  int v = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    v = v * 10 + (f[i++] - '0');
    if (v >= limit) throw FormatError("Input string was not in a correct format.");
  }
  return v;
}

void SkipSpaces(std::string_view f, size_t& i) {
  while (i < f.size() && f[i] == ' ') i++;
}

}  // namespace

// Only numbers use the format string; for the other kinds it is ignored and not checked. An
// argument of kind None becomes empty text.
std::string CompositeFormat::ToText(const FormatArg& arg, std::string_view formatString) {
  switch (arg.kind()) {
    case FormatArg::Kind::None:
      return {};
    case FormatArg::Kind::Bool:
      return std::get<bool>(arg.value()) ? "True" : "False";
    case FormatArg::Kind::Int:
    case FormatArg::Kind::UInt:
      return IntegerText(arg, formatString);
    case FormatArg::Kind::Double:
      return FloatingText(std::get<double>(arg.value()), formatString);
    case FormatArg::Kind::Float:
      return FloatingText(std::get<float>(arg.value()), formatString);
    case FormatArg::Kind::Text:
      return std::get<std::string>(arg.value());
  }
  return {};
}

std::string FormatArg::ToString() const { return CompositeFormat::ToText(*this, {}); }

std::string CompositeFormat::Format(std::string_view f, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(f.size() + 16 * args.size());
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    // A '}' met here is outside a placeholder, since the code below consumes each placeholder's
    // closing brace. It must therefore be doubled.
    if (c == '}') {
      if (i + 1 < f.size() && f[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw FormatError("Input string was not in a correct format: unmatched '}'.");
    }
    if (c != '{') {
      out += c;
      i++;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    i++;
    int index = ReadNumber(f, i, kMaxIndex);
    SkipSpaces(f, i);
    int width = 0;
    bool left = false;
    if (i < f.size() && f[i] == ',') {
      i++;
      SkipSpaces(f, i);
      if (i < f.size() && f[i] == '-') {
        left = true;
        i++;
      }
      width = ReadNumber(f, i, kMaxAlignment);
      SkipSpaces(f, i);
    }
    std::string_view spec;
    if (i < f.size() && f[i] == ':') {
      size_t start = ++i;
      // The format runs to the first '}', even inside quotes, so it cannot contain a brace of its
      // own.
      while (i < f.size() && f[i] != '}') {
        if (f[i] == '{') throw FormatError("Input string was not in a correct format: '{' in a format string.");
        i++;
      }
      spec = f.substr(start, i - start);
    }
    if (i >= f.size() || f[i] != '}') throw FormatError("Input string was not in a correct format: unclosed '{'.");
    i++;
    // Checked once the placeholder has been read whole, so a syntax error in it is reported before
    // a bad index.
    if (size_t(index) >= args.size())
      throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    std::string text = ToText(args[size_t(index)], spec);
    size_t len = CodePoints(text);
    // The alignment is a minimum width: longer text is kept whole, and the comparison stops the
    // unsigned subtraction from wrapping. "{0,6:F1}" with 2.5 puts three spaces before the text;
    // with -6 they come after it.
    size_t pad = size_t(width) > len ? size_t(width) - len : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
  }
  return out;
}

}  // namespace Halvorn
