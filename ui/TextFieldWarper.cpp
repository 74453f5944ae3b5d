#include "ui/TextFieldWarper.h"

#include <cctype>

#include "core/Log.h"
#include "core/LuaHooks.h"
#include "platform/lua/State.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"
#include "platform/ui/GTextField.h"
#include "ui/TextCodePoints.h"

namespace Halvorn::UI {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string TextFieldWarper::UnescapeLuaString(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char e = s[++i];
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
      case '\n': out += '\n'; break;
      case 'z':  // skips the following white space
        while (i + 1 < s.size() && std::isspace(static_cast<unsigned char>(s[i + 1]))) ++i;
        break;
      case 'x':
        if (i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
          out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      case 'u': {
        const size_t close = s.find('}', i);
        uint32_t cp = 0;
        bool ok = i + 1 < s.size() && s[i + 1] == '{' && close != std::string_view::npos && close > i + 2 &&
                  close - i - 2 <= 8;
        for (size_t k = i + 2; ok && k < close; ++k) {
          const int d = HexDigit(s[k]);
          ok = d >= 0;
          cp = cp * 16 + static_cast<uint32_t>(d);
        }
        if (ok && cp <= 0x10FFFFu) {
          TextCodePoints::AppendUtf8(out, std::u32string(1, static_cast<char32_t>(cp)));
          i = close;
        } else {
          out += "\\u";
        }
        break;
      }
      default:
        if (std::isdigit(static_cast<unsigned char>(e))) {
          int value = 0, n = 0;
          for (; n < 3 && i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++n, ++i) value = value * 10 + (s[i] - '0');
          --i;
          if (value <= 255) {
            out += static_cast<char>(value);
            break;
          }
        }
        // Lua refuses an unknown escape; here the text stays as written.
        out += '\\';
        out += e;
    }
  }
  return out;
}

std::string TextFieldWarper::Alias(const std::string& value) {
  const size_t start = value.find_first_not_of("configI18n");
  return start == std::string::npos ? std::string() : value.substr(start);
}

void TextFieldWarper::Init() {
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
    key3 = str.substr(second + 1);
    result = StringUtilFunction->Call<Lua::Value>(type->second, key2, UnescapeLuaString(key3));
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
