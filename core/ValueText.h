#pragma once
// Texts to numbers and values to texts the way the game's scripts expect them: the invariant
// culture, strict parsing (a text that is not wholly a number is refused), and the platform's
// general value conversion of Lua's "object" values. Stateless; any thread (the Lua::Value forms:
// main thread).
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/CompositeFormat.h"
#include "platform/lua/Value.h"

namespace Halvorn {

// A text that is not a number of the asked kind.
class FormatException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A number outside the range of the asked type.
class OverflowException : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// A value of a kind that does not convert to the asked type (a table to a number).
class InvalidCastException : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class ValueText {
 public:
  // --- Texts to numbers (invariant culture) ---
  // [blanks][+|-]digits[blanks], blanks being space, tab, CR, LF, VT and FF.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  static T ParseInteger(std::string_view text);
  // [blanks][+|-]digits (with "," between digits)[.digits][e|E[+|-]digits][blanks], or
  // "Infinity", "-Infinity", "NaN" (any case). A finite text beyond the type's range overflows.
  static double ParseDouble(std::string_view text);
  static float ParseSingle(std::string_view text);
  // "True" or "False" in any case, with blanks around.
  static bool ParseBoolean(std::string_view text);
  // T from a text: integers, floating point, bool, or the text itself.
  template <class T>
  static T Parse(std::string_view text);

  // The text without the white space around it (every Unicode white-space character).
  static std::string_view Trim(std::string_view text);

  // --- Values to texts ---
  // Texts as they are, True/False, integers in decimal, floating point as the shortest text
  // that reads back the same, and T::ToString() for types that have one.
  template <class T>
  static std::string Of(const T& value);
  // A Lua value's text: scalars as above, nil as the empty text, others as Lua's tostring.
  static std::string Of(const Lua::Value& value);
  // An argument array as messages show it: "[a, 5, nil]".
  static std::string Of(const std::vector<Lua::Value>& values);

  // --- Lua values to numbers (the platform's general conversion) ---
  // nil gives 0; a boolean 1 or 0; a text is parsed as above; a number with a fraction rounds
  // to the nearest integer, a half to the even one. FormatException, OverflowException,
  // InvalidCastException (tables, functions...).
  static int32_t ToInt32(const Lua::Value& value);
  static int64_t ToInt64(const Lua::Value& value);
  // nil gives 0; a boolean 1 or 0; a text is parsed; a number is converted (OverflowException
  // beyond the range of a 32-bit float).
  static float ToSingle(const Lua::Value& value);
  static double ToDouble(const Lua::Value& value);
  // nil gives false; a number is true unless 0; a text is ParseBoolean.
  static bool ToBoolean(const Lua::Value& value);
  // T from a Lua value by the conversions above (a text for std::string).
  template <class T>
  static T ChangeType(const Lua::Value& value);

  // The name of a type as conversion errors print it ("Int32", "Single", "String"...).
  template <class T>
  static const char* TypeName();

 private:
  // The magnitude and sign of an integer text; FormatException for anything else. The
  // magnitude saturates at 2^64 - 1 (`saturated` then set).
  static void ScanInteger(std::string_view text, uint64_t& magnitude, bool& negative, bool& saturated);
  [[noreturn]] static void Overflow(const char* typeName);
  static int64_t RoundToInt64(double v, double lo, double hi, const char* typeName);
};

template <class T>
const char* ValueText::TypeName() {
  if constexpr (std::is_same_v<T, bool>) return "Boolean";
  else if constexpr (std::is_same_v<T, uint8_t>) return "Byte";
  else if constexpr (std::is_same_v<T, int8_t>) return "SByte";
  else if constexpr (std::is_same_v<T, int16_t>) return "Int16";
  else if constexpr (std::is_same_v<T, uint16_t>) return "UInt16";
  else if constexpr (std::is_same_v<T, int32_t>) return "Int32";
  else if constexpr (std::is_same_v<T, uint32_t>) return "UInt32";
  else if constexpr (std::is_same_v<T, int64_t>) return "Int64";
  else if constexpr (std::is_same_v<T, uint64_t>) return "UInt64";
  else if constexpr (std::is_same_v<T, float>) return "Single";
  else if constexpr (std::is_same_v<T, double>) return "Double";
  else if constexpr (std::is_same_v<T, std::string>) return "String";
  else return typeid(T).name();
}

template <std::integral T>
  requires(!std::same_as<T, bool>)
T ValueText::ParseInteger(std::string_view text) {
  uint64_t magnitude = 0;
  bool negative = false, saturated = false;
  ScanInteger(text, magnitude, negative, saturated);
  if (saturated) Overflow(TypeName<T>());
  if (negative) {
    if (magnitude == 0) return 0;
    if constexpr (std::is_unsigned_v<T>) {
      Overflow(TypeName<T>());
    } else {
      const uint64_t limit = static_cast<uint64_t>(-(std::numeric_limits<T>::min() + 1)) + 1;
      if (magnitude > limit) Overflow(TypeName<T>());
      return static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
    }
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max())) Overflow(TypeName<T>());
  return static_cast<T>(magnitude);
}

template <class T>
T ValueText::Parse(std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) return std::string(text);
  else if constexpr (std::is_same_v<T, bool>) return ParseBoolean(text);
  else if constexpr (std::is_same_v<T, float>) return ParseSingle(text);
  else if constexpr (std::is_same_v<T, double>) return ParseDouble(text);
  else if constexpr (std::is_integral_v<T>) return ParseInteger<T>(text);
  else static_assert(std::is_same_v<T, std::string>, "no text conversion to this type");
}

template <class T>
std::string ValueText::Of(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string(std::string_view(value));
  else if constexpr (std::is_same_v<T, bool>) return value ? "True" : "False";
  else if constexpr (std::is_arithmetic_v<T>) return FormatArg(value).ToString();
  else if constexpr (std::is_enum_v<T>) return std::to_string(static_cast<std::underlying_type_t<T>>(value));
  else return value.ToString();
}

template <class T>
T ValueText::ChangeType(const Lua::Value& value) {
  if constexpr (std::is_same_v<T, std::string>) return Of(value);
  else if constexpr (std::is_same_v<T, bool>) return ToBoolean(value);
  else if constexpr (std::is_same_v<T, float>) return ToSingle(value);
  else if constexpr (std::is_same_v<T, double>) return ToDouble(value);
  else if constexpr (std::is_integral_v<T>) {
    if (value.GetType() == Lua::Value::Type::String) return ParseInteger<T>(value.As<std::string>());
    const int64_t v = ToInt64(value);
    if (!std::in_range<T>(v)) Overflow(TypeName<T>());
    return static_cast<T>(v);
  } else {
    return value.As<T>();
  }
}

}  // namespace Halvorn
