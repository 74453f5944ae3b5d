#pragma once
// The UI package's one text converter: a localised text reference ("type,key" or
// "type,key,argument") becomes what the Lua localisation function GetI18n of "Utils/StringUtil"
// returns for it; every other text, and a reference without a translation, shows as written.
// Only the first two commas split a reference; a translation that raises an error shows the
// reference too (logged). The argument reaches Lua as a plain text, with its
// backslash escapes resolved as in a quoted Lua string; it is never run as Lua code, and one with
// an escape Lua refuses shows the reference as written. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/Function.h"

namespace Halvorn::UI {

class TextFieldWarper {
 public:
  // Installs the converter, then (when a Lua environment exists) reads the type table of
  // "Enum/I18nType" and GetI18n anew.
  static void Init();
  static std::string convertI18n(const std::string& str);

  // Accepted type name (the Lua key, the full value, or the value trimmed of leading
  // "configI18n" characters) -> the full type value.
  static inline std::map<std::string, std::string> I18nTypeCatch;
  static inline std::optional<Lua::Function> StringUtilFunction;
  static inline int32_t douIndex1 = -1, douIndex2 = -1;
  static inline std::string key1, key2, key3;

  // The text of a single-quoted Lua string literal's body: escapes resolved, nothing run; none
  // for an escape Lua refuses. A quote or line break in the body is plain text.
  static std::optional<std::string> UnescapeLuaString(std::string_view body);
  // The value without its leading characters that occur in "configI18n" (an empty alias is not
  // accepted as a type name).
  static std::string Alias(const std::string& value);
};

}  // namespace Halvorn::UI
