#pragma once
// Composite formatting of "{0}"-style texts, the way the game's scripts and log lines expect it:
// "{index[,alignment][:format]}" items, "{{" and "}}" escapes, numeric format strings (standard
// ones such as "F2", "D3", "N0", "X", "E", "G", "P", "R" and custom ones such as "0.00", "#,##0")
// in the invariant culture. Doubles print as the shortest text that reads back to the same value.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Halvorn {

// A malformed composite text, or a format string that does not apply to its argument.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of a composite format: none, bool, integer, double, float or text.
class FormatArg {
 public:
  enum class Kind { None, Bool, Int, UInt, Double, Float, Text };
  using Value = std::variant<std::monostate, bool, int64_t, uint64_t, double, float, std::string>;

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  FormatArg(std::nullopt_t) {}
  FormatArg(bool v) : value_(v) {}
  FormatArg(char c) : value_(std::string(1, c)) {}
  template <std::signed_integral T>
    requires(!std::same_as<T, char>)
  FormatArg(T v) : value_(int64_t(v)), bits_(int(sizeof(T) * 8)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T v) : value_(uint64_t(v)), bits_(int(sizeof(T) * 8)) {}
  // Enumerations print their number.
  template <class E>
    requires std::is_enum_v<E>
  FormatArg(E e) : FormatArg(static_cast<std::underlying_type_t<E>>(e)) {}
  FormatArg(double v) : value_(v) {}
  FormatArg(float v) : value_(v) {}
  FormatArg(const char* s) {
    if (s) value_ = std::string(s);
  }
  FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
  FormatArg(std::string s) : value_(std::move(s)) {}
  FormatArg(std::string_view s) : value_(std::string(s)) {}
  template <class T>
  FormatArg(const std::optional<T>& o) : FormatArg(o ? FormatArg(*o) : FormatArg()) {}
  // Other pointers have no useful text; refuse them rather than print them as bools.
  template <class T>
  FormatArg(const T*) = delete;

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsNone() const { return kind() == Kind::None; }
  const Value& value() const { return value_; }
  // Width in bits of the integer type it came from (hexadecimal output of negatives uses it).
  int bits() const { return bits_; }

  // The default text: "" for none, True/False, shortest round-trip numbers, the text itself.
  std::string ToString() const;

 private:
  Value value_;
  int bits_ = 64;
};

class CompositeFormat {
 public:
  // Fills `format` with `args`. Throws FormatError for unbalanced braces, an index past the
  // arguments, or a numeric format string that is invalid for its argument.
  static std::string Format(std::string_view format, std::span<const FormatArg> args);

  template <class... A>
    requires(std::constructible_from<FormatArg, const A&> && ...)
  static std::string Format(std::string_view format, const A&... args) {
    const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list));
  }

  // One argument under one format string (what follows ':' in an item); texts and bools ignore it.
  static std::string ToText(const FormatArg& arg, std::string_view formatString);
};

}  // namespace Halvorn
