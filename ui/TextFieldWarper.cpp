/*
 * Turns localised text references into translations through a Lua function. Init installs the
 * converter and fills two statics from Lua, the accepted type names and the function; convertI18n
 * then splits a text at its commas, looks the type up, unescapes the argument and makes the call.
 * Until Init has found the function, and whenever a step fails, the text comes back unchanged.
 */
#include "ui/TextFieldWarper.h"

#include "core/Log.h"
#include "core/LuaHooks.h"
#include "platform/lua/State.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"
#include "platform/ui/GTextField.h"

namespace Halvorn::UI {

namespace {

// The -1 doubles as the "not a hex digit" test for the callers, so check the sign before using the
// value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// White space as Lua's lexer knows it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A code point up to 2^31 - 1 in UTF-8 as Lua's "\u{...}" writes it: the longer forms for
// values beyond U+10FFFF, surrogates as they are.
void AppendLuaUtf8(std::string& out, uint32_t x) {
  // Continuation bytes are gathered last first, six bits each, while firstMax shrinks with each
  // one as the lead byte loses a payload bit. For 0xE9 the tail gets 0xA9, x becomes 3 and
  // firstMax 0x1f, so the loop stops and the lead byte is 0xC0 | 3 = 0xC3.
  if (x < 0x80) {
    out += static_cast<char>(x);
    return;
  }
  char tail[6];
  int n = 0;
  uint32_t firstMax = 0x3f;  // what still fits in the first byte
  do {
    tail[n++] = static_cast<char>(0x80 | (x & 0x3f));
    x >>= 6;
    firstMax >>= 1;
  } while (x > firstMax);
  out += static_cast<char>((~firstMax << 1) | x);
  while (n > 0) out += tail[--n];
}

}  // namespace

std::optional<std::string> TextFieldWarper::UnescapeLuaString(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return std::nullopt;  // a backslash at the end escapes the closing quote
    const char e = s[i];
    switch (e) {
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case '\n':
      case '\r':  // an escaped line break, "\r\n" and "\n\r" counting as one
        out += '\n';
        // Only the opposite character joins the pair: after an escaped "\n", a second "\n" is kept
        // as ordinary text.
        if (i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r') && s[i + 1] != e) ++i;
        break;
      case 'z':  // skips the following white space
        while (i + 1 < s.size() && IsSpace(s[i + 1])) ++i;
        break;
      case 'x': {
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      case 'u': {
        if (i + 1 >= s.size() || s[i + 1] != '{') return std::nullopt;
        i += 2;
        if (i >= s.size() || HexDigit(s[i]) < 0) return std::nullopt;
        uint32_t cp = 0;
        for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
          // Tested before the shift: the largest cp let through, 0x7FFFFFF, gives at most
          // 0x7FFFFFFF after one more digit, so the value cannot wrap.
          if (cp > (0x7FFFFFFFu >> 4)) return std::nullopt;  // too large
          cp = cp * 16 + static_cast<uint32_t>(HexDigit(s[i]));
        }
        if (i >= s.size() || s[i] != '}') return std::nullopt;
        AppendLuaUtf8(out, cp);
        break;
      }
      default: {
        if (!IsDigit(e)) return std::nullopt;  // an unknown escape
        int value = 0;
        for (int n = 0; n < 3 && i < s.size() && IsDigit(s[i]); ++n, ++i) value = value * 10 + (s[i] - '0');
        // The digit loop stops one past the last digit and the outer loop steps again, so without
        // this a character would be lost. In "\0651" the digits 065 give 'A' and the '1' stays
        // plain text.
        --i;
        if (value > 255) return std::nullopt;
        out += static_cast<char>(value);
      }
    }
  }
  return out;
}

std::string TextFieldWarper::Alias(const std::string& value) {
  // The argument is a set of characters, not a prefix, so stripping can reach into the name:
  // "configI18nitem" becomes "tem", because 'i' is in the set too.
  const size_t start = value.find_first_not_of("configI18n");
  return start == std::string::npos ? std::string() : value.substr(start);
}

void TextFieldWarper::Init() {
  // Installed before the environment check, so the converter is in place even without Lua and
  // passes texts through.
  UIPackage::GTextField::textConverter = &TextFieldWarper::convertI18n;
  auto env = LuaHooks::CurrentEnvironment();
  if (!env) return;
  I18nTypeCatch = {};
  auto util = env->DoString("return require('Utils/StringUtil')", "chunk");
  if (util.empty() || !util[0].Is<Lua::Table>()) {
    StringUtilFunction.reset();
    return;
  }
  auto fn = util[0].As<Lua::Table>().Get<Lua::Value>("GetI18n");
  StringUtilFunction = fn.Is<Lua::Function>() ? std::optional<Lua::Function>(fn.As<Lua::Function>()) : std::nullopt;
  auto types = env->DoString("return require('Enum/I18nType')", "chunk");
  // The function is already set here, but with an empty type table no reference is recognised.
  if (types.empty() || !types[0].Is<Lua::Table>()) return;
  for (const auto& [k, v] : types[0].As<Lua::Table>()) {
    if (k.GetType() != Lua::Value::Type::String || v.GetType() != Lua::Value::Type::String) continue;
    const auto key = k.As<std::string>();
    const auto value = v.As<std::string>();
    if (!I18nTypeCatch.count(value)) {
      I18nTypeCatch[value] = value;
      // An alias already known keeps its entry; an empty one would make every text that starts
      // with a comma a reference.
      if (auto alias = Alias(value); !alias.empty()) I18nTypeCatch.emplace(alias, value);
    }
    // emplace keeps an entry that already exists, so a key spelled like an accepted name does not
    // redirect it.
    I18nTypeCatch.emplace(key, value);
  }
}

std::string TextFieldWarper::convertI18n(const std::string& str) {
  if (str.empty() || !StringUtilFunction) return str;
  const size_t first = str.find(',');
  if (first == std::string::npos) return str;
  douIndex1 = static_cast<int32_t>(first);
  key1 = str.substr(0, first);
  auto type = I18nTypeCatch.find(key1);
  // Ordinary prose with a comma ends here, since the part before the comma is no known type.
  if (type == I18nTypeCatch.end()) return str;
  const size_t second = str.find(',', first + 1);
  douIndex2 = second == std::string::npos ? -1 : static_cast<int32_t>(second);
  Lua::Value result;
  try {
  if (second == std::string::npos) {
    key2 = str.substr(first + 1);
    key3.clear();
    result = StringUtilFunction->Call<Lua::Value>(type->second, key2);
  } else {
    key2 = str.substr(first + 1, second - first - 1);
    // Everything after the second comma is one argument: "T,k,a,b" gives key2 "k" and key3 "a,b".
    key3 = str.substr(second + 1);
    auto argument = UnescapeLuaString(key3);
    if (!argument) return str;  // Lua would refuse such a literal
    result = StringUtilFunction->Call<Lua::Value>(type->second, key2, *argument);
  }
  } catch (const std::exception& e) {
    // A failing translation shows the reference, as one without a translation does.
    Log::Error("convertI18n {0}: {1}", str, std::string(e.what()));
    return str;
  }
  if (result.GetType() != Lua::Value::Type::String) return str;
  auto text = result.As<std::string>();
  return text.empty() ? str : text;
}

}  // namespace Halvorn::UI
