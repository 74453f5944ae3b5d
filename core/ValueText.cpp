/*
 * Converts texts to numbers, and Lua values to numbers and texts. Text parsing has two stages: a
 * scanner checks every character and yields a cleaned text or a magnitude, then the caller applies
 * the range of the asked type. Lua values are sorted by type: strings go to the parsers, numbers
 * are rounded or range-checked as needed, and kinds without a numeric meaning throw. Malformed
 * text, range and kind each have their own exception. The C locale, created on first use, is the
 * only state kept between calls.
 */
#include "core/ValueText.h"

#include <lua.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace Halvorn {

namespace {

// The range from tab to CR also takes in LF, VT and FF. Unlike isspace, the test doesn't depend on
// the locale and accepts negative char values.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void BadFormat(std::string_view text) {
  throw FormatException("The input string '" + std::string(text) + "' was not in a correct format.");
}

// The C locale, whatever the process locale is: numbers always read with "." as the point.
locale_t CLocale() {
  // Created once, with the thread-safe initialization of a local static, and kept for the life of
  // the process.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// A float text as the C library reads it ("1234.5e-3"), or none (as a special value).
struct FloatText {
  std::string clean;
  // The cleaned text is filled only for Finite; for the other kinds it stays empty and must not be
  // parsed.
  enum { Finite, PositiveInfinity, NegativeInfinity, NaN } kind = Finite;
};

FloatText ScanFloat(std::string_view text) {
  const std::string_view s = TrimBlanks(text);
  FloatText out;
  // The names come first because the digit scan below would refuse them. A signed "+NaN" matches
  // none of them and ends as a format error.
  if (EqualsNoCase(s, "Infinity") || EqualsNoCase(s, "+Infinity")) {
    out.kind = FloatText::PositiveInfinity;
    return out;
  }
  if (EqualsNoCase(s, "-Infinity")) {
    out.kind = FloatText::NegativeInfinity;
    return out;
  }
  if (EqualsNoCase(s, "NaN")) {
    out.kind = FloatText::NaN;
    return out;
  }
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.clean += s[i++];
  bool digits = false;
  // A comma counts only after a digit and is dropped. Group sizes aren't checked, so "1,23,4.5"
  // becomes "1234.5".
  for (; i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits)); ++i) {
    if (s[i] != ',') out.clean += s[i];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    out.clean += s[i++];
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      out.clean += s[i];
      digits = true;
    }
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, "." and "-" don't.
  if (!digits) BadFormat(text);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out.clean += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.clean += s[i++];
    const size_t start = i;
    for (; i < s.size() && IsDigit(s[i]); ++i) out.clean += s[i];
    // Without this check the C library would read "1e" as 1 and silently ignore the rest.
    if (i == start) BadFormat(text);
  }
  if (i != s.size()) BadFormat(text);
  return out;
}

// For special kinds only: a Finite text would fall into the default and come out as NaN.
template <class F>
F Special(const FloatText& f) {
  switch (f.kind) {
    case FloatText::PositiveInfinity: return std::numeric_limits<F>::infinity();
    case FloatText::NegativeInfinity: return -std::numeric_limits<F>::infinity();
    default: return std::numeric_limits<F>::quiet_NaN();
  }
}

// Unicode white space (what the platform's text trim removes): the ASCII blanks, U+0085,
// U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. The length of the
// white-space character that starts at s[i] (or ends before it, backwards), else 0.
size_t WhiteAt(std::string_view s, size_t i) {
  // Plain char may be signed, and then a byte such as 0xC2 would never equal the constant.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  if (i < s.size() && (IsBlank(s[i]))) return 1;
  if (i + 1 < s.size() && b(i) == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
  if (i + 2 < s.size()) {
    const unsigned c0 = b(i), c1 = b(i + 1), c2 = b(i + 2);
    if (c0 == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                 // U+1680
    // The third byte picks U+2000 to U+200A (80 to 8A), U+2028, U+2029 and U+202F. No lower bound
    // is tested, since continuation bytes in valid UTF-8 start at 0x80.
    if (c0 == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
    if (c0 == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                 // U+205F
    if (c0 == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                 // U+3000
  }
  return 0;
}

size_t WhiteBefore(std::string_view s, size_t end) {
  // Tries each start up to three bytes back and accepts only a character that ends exactly at the
  // end mark. For the bytes 78 C2 A0, one byte back matches nothing and two bytes back gives
  // U+00A0.
  for (size_t n = 1; n <= 3 && n <= end; ++n)
    if (WhiteAt(s, end - n) == n) return n;
  return 0;
}

[[noreturn]] void OverflowOf(const char* typeName) {
  throw OverflowException(std::string("Value was either too large or too small for ") + typeName + ".");
}

// A float text read straight into F (no rounding through a wider type); a finite text beyond F's
// range overflows.
template <class F>
F ParseFloating(std::string_view text, F (*read)(const char*, char**, locale_t), const char* typeName) {
  const FloatText f = ScanFloat(text);
  if (f.kind != FloatText::Finite) return Special<F>(f);
  // No end pointer is needed, as ScanFloat has already checked the text to its last character.
  const F v = read(f.clean.c_str(), nullptr, CLocale());
  // Named infinities have returned above, so an infinity here means the range was exceeded: "1e39"
  // throws for a float but not for a double. Texts too close to zero don't throw.
  if (std::isinf(v)) OverflowOf(typeName);
  return v;
}

[[noreturn]] void CastError(const Lua::Value& value, const char* typeName) {
  throw InvalidCastException(std::string("Unable to cast a Lua ") + value.TypeName() + " to " + typeName + ".");
}

// nil, a boolean or a number as a double; InvalidCastException for other values.
double ScalarOf(const Lua::Value& value, const char* typeName) {
  switch (value.GetType()) {
    case Lua::Value::Type::Nil: return 0.0;
    case Lua::Value::Type::Boolean: return value.As<bool>() ? 1.0 : 0.0;
    // Beyond 2^53 a double can't hold every integer, which is why ToInt32 and ToInt64 take Lua
    // integers without coming through here.
    case Lua::Value::Type::Integer: return static_cast<double>(value.As<int64_t>());
    case Lua::Value::Type::Number: return value.As<double>();
    default: CastError(value, typeName);
  }
}

}  // namespace

void ValueText::ScanInteger(std::string_view text, uint64_t& magnitude, bool& negative, bool& saturated) {
  const std::string_view s = TrimBlanks(text);
  size_t i = 0;
  negative = false;
  saturated = false;
  magnitude = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Refuses an empty or blank text as well as a sign on its own.
  if (i == s.size()) BadFormat(text);
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) BadFormat(text);
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    // Tested before multiplying, so the magnitude can't wrap: after 1844674407370955161 a 5 still
    // fits and a 6 doesn't. The scan goes on after saturation, so a bad character later is still a
    // format error. Callers must look at the flag first, as the magnitude no longer counts once it
    // is set.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) saturated = true;
    else magnitude = magnitude * 10 + d;
  }
}

void ValueText::Overflow(const char* typeName) { OverflowOf(typeName); }

double ValueText::ParseDouble(std::string_view text) { return ParseFloating<double>(text, strtod_l, "Double"); }

float ValueText::ParseSingle(std::string_view text) { return ParseFloating<float>(text, strtof_l, "Single"); }

bool ValueText::ParseBoolean(std::string_view text) {
  // This trim knows Unicode white space, while the number scanners strip ASCII blanks only. A
  // no-break space is therefore accepted around "True" but not around "5".
  const std::string_view s = Trim(text);
  if (EqualsNoCase(s, "True")) return true;
  if (EqualsNoCase(s, "False")) return false;
  throw FormatException("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

std::string_view ValueText::Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (size_t n = WhiteAt(text, begin)) begin += n;
  // For a text of white space alone the first loop has already reached the end, so this one
  // doesn't run and the result is empty.
  while (end > begin)
    if (size_t n = WhiteBefore(text, end)) end -= n;
    else break;
  return text.substr(begin, end - begin);
}

std::string ValueText::Of(const Lua::Value& value) {
  switch (value.GetType()) {
    case Lua::Value::Type::Nil: return {};
    case Lua::Value::Type::Boolean: return Of(value.As<bool>());
    case Lua::Value::Type::Integer: return Of(value.As<int64_t>());
    case Lua::Value::Type::Number: return Of(value.As<double>());
    case Lua::Value::Type::String: return value.As<std::string>();
    default: break;
  }
  const Lua::Ref* ref = value.GetRef();
  // A reference that is no longer alive can't be pushed, so the type name has to do.
  if (!ref || !ref->IsAlive()) return value.TypeName();
  lua_State* L = ref->L();
  ref->Push(L);
  size_t n = 0;
  const char* s = luaL_tolstring(L, -1, &n);
  // Copied before the pop, because the characters belong to a string on the Lua stack. Two slots
  // are popped: the value and the text that luaL_tolstring pushed.
  std::string text(s, n);
  lua_pop(L, 2);
  return text;
}

std::string ValueText::Of(const std::vector<Lua::Value>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    // Of gives an empty text for nil, which would be invisible in a message.
    out += values[i].IsNil() ? std::string("nil") : Of(values[i]);
  }
  return out + "]";
}

// The range is tested before the cast, since casting a double that doesn't fit is undefined. The
// negated test also catches NaN, which fails every comparison.
int64_t ValueText::RoundToInt64(double v, double lo, double hi, const char* typeName) {
  // Half to even: the default rounding mode of the floating-point unit.
  if (!(v >= lo && v < hi)) Overflow(typeName);
  // Gives 2 for 2.5 and 4 for 3.5.
  return static_cast<int64_t>(std::nearbyint(v));
}

int32_t ValueText::ToInt32(const Lua::Value& value) {
  switch (value.GetType()) {
    case Lua::Value::Type::String: return ParseInteger<int32_t>(value.As<std::string>());
    case Lua::Value::Type::Number:
      // The bounds lie half a unit outside the type. -2147483648.5 is allowed because it rounds to
      // the even -2147483648, while 2147483647.5 would round up to 2147483648 and is refused.
      return static_cast<int32_t>(RoundToInt64(value.As<double>(), -2147483648.5, 2147483647.5, "Int32"));
    default: {
      // Integers are read directly; nil and booleans go through ScalarOf, which throws for the
      // kinds that don't convert.
      const int64_t v = value.GetType() == Lua::Value::Type::Integer ? value.As<int64_t>()
                                                                      : static_cast<int64_t>(ScalarOf(value, "Int32"));
      if (!std::in_range<int32_t>(v)) Overflow("Int32");
      return static_cast<int32_t>(v);
    }
  }
}

int64_t ValueText::ToInt64(const Lua::Value& value) {
  switch (value.GetType()) {
    case Lua::Value::Type::String: return ParseInteger<int64_t>(value.As<std::string>());
    case Lua::Value::Type::Integer: return value.As<int64_t>();
    case Lua::Value::Type::Number:
      // In doubles the half-way bounds of the 64-bit range are the range's own ends.
      return RoundToInt64(value.As<double>(), -9223372036854775808.0, 9223372036854775808.0, "Int64");
    default: return static_cast<int64_t>(ScalarOf(value, "Int64"));
  }
}

double ValueText::ToDouble(const Lua::Value& value) {
  if (value.GetType() == Lua::Value::Type::String) return ParseDouble(value.As<std::string>());
  return ScalarOf(value, "Double");
}

float ValueText::ToSingle(const Lua::Value& value) {
  if (value.GetType() == Lua::Value::Type::String) return ParseSingle(value.As<std::string>());
  const double d = ScalarOf(value, "Single");
  const float f = static_cast<float>(d);
  // Only a finite double that became infinite is an overflow, such as 1e39; a real infinity passes
  // through.
  if (std::isinf(f) && !std::isinf(d)) Overflow("Single");
  return f;
}

bool ValueText::ToBoolean(const Lua::Value& value) {
  switch (value.GetType()) {
    case Lua::Value::Type::Nil: return false;
    case Lua::Value::Type::Boolean: return value.As<bool>();
    // Texts must spell True or False, so "1" throws although the number 1 is true.
    case Lua::Value::Type::String: return ParseBoolean(value.As<std::string>());
    case Lua::Value::Type::Integer: return value.As<int64_t>() != 0;
    // NaN differs from 0 and so counts as true; negative zero is false.
    case Lua::Value::Type::Number: return value.As<double>() != 0.0;
    default: CastError(value, "Boolean");
  }
}

}  // namespace Halvorn
