// The localisation hook on the UI package's text fields: references with keys and arguments,
// the accepted type names, escapes, fallbacks, and texts that are no references.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "core/LuaHooks.h"
#include "platform/lua/State.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/GTextField.h"
#include "ui/TextFieldWarper.h"

namespace {

using Halvorn::LuaHooks;
using Halvorn::UI::TextFieldWarper;

// Runs the converter that Init installs on GTextField against a real Lua state, in which two
// preloaded modules supply the translation function and the type names. SetUp hands that state to
// LuaHooks::Environment and empties the converter's static caches, so a test that expects
// translations calls Init first and only then sets a field's text. The mock GetI18n logs what it
// receives in a Lua global, which CallList copies out for comparison. TearDown undoes the
// process-wide state, since the converter, the caches and the hook are all static.
class TextFieldWarperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEnvironment = LuaHooks::Environment;
    env = std::make_shared<Lua::State>();
    // Entries in package.preload let require find the modules without any file. The keys 'none',
    // 'empty' and 'fails' make GetI18n return nil, return an empty string or raise an error, one
    // for each fallback; other keys echo their input. The log line is written before these
    // branches, so a failing call is still counted, and tostring turns an absent argument into
    // 'nil'.
    env->DoString(R"(
      calls = {}
      package.preload['Utils/StringUtil'] = function()
        return { GetI18n = function(type, key, arg)
          calls[#calls + 1] = type .. '|' .. key .. '|' .. tostring(arg)
          if key == 'none' then return nil end
          if key == 'empty' then return '' end
          if key == 'fails' then error('no table') end
          if arg ~= nil then return '<' .. type .. ':' .. key .. ':' .. arg .. '>' end
          return '<' .. type .. ':' .. key .. '>'
        end }
      end
      package.preload['Enum/I18nType'] = function()
        return { Item = 'configI18nName', Tip = 'configI18nInfo' }
      end)");
    // The lambda reads the env member through this, so it must not outlive the fixture; TearDown
    // puts the saved hook back.
    LuaHooks::Environment = [this] { return env; };
    // Both caches are static and could still hold what an earlier test took from its own Lua
    // state.
    TextFieldWarper::StringUtilFunction.reset();
    TextFieldWarper::I18nTypeCatch.clear();
  }
  void TearDown() override {
    UIPackage::GTextField::textConverter = nullptr;
    // Dropped here while env is still alive; the fixture releases its state only after TearDown.
    TextFieldWarper::StringUtilFunction.reset();
    TextFieldWarper::I18nTypeCatch.clear();
    LuaHooks::Environment = savedEnvironment;
  }
  std::vector<std::string> CallList() {
    std::vector<std::string> out;
    // The global is looked up on each call because tests replace the table with a new one. Lua
    // arrays start at 1, and so does the loop.
    auto t = env->Global<Lua::Table>("calls");
    for (int64_t i = 1; i <= t.Length(); ++i) out.push_back(t.Get<std::string>(i));
    return out;
  }
  std::shared_ptr<Lua::State> env;
  decltype(LuaHooks::Environment) savedEnvironment;
};

TEST_F(TextFieldWarperTest, InitBeforeTheLuaEnvironmentInstallsButTranslatesNothing) {
  LuaHooks::Environment = nullptr;
  TextFieldWarper::Init();
  ASSERT_TRUE(UIPackage::GTextField::textConverter);
  UIPackage::GTextField field;
  field.SetText("Item,sword");
  EXPECT_EQ(field.displayText(), "Item,sword");
}

TEST_F(TextFieldWarperTest, TypeNamesAreTheKeyTheValueAndTheTrimmedAlias) {
  TextFieldWarper::Init();
  // "Info" is missing on purpose. Trimming the characters of "configI18n" from the ends leaves
  // "Name" of configI18nName, but eats configI18nInfo whole, because I, n, f and o are all among
  // them. Removing "configI18n" as a prefix would leave "Info" and fail this comparison.
  const std::map<std::string, std::string> expected = {
      {"Item", "configI18nName"}, {"configI18nName", "configI18nName"}, {"Name", "configI18nName"},
      {"Tip", "configI18nInfo"},  {"configI18nInfo", "configI18nInfo"},  // the empty alias is left out
  };
  EXPECT_EQ(TextFieldWarper::I18nTypeCatch, expected);
}

TEST_F(TextFieldWarperTest, ConversionTable) {
  TextFieldWarper::Init();
  // Only the first two commas separate: "Item,sword,3,4" gives type Item, key sword and the single
  // argument "3,4". Quotes and parentheses in an argument must arrive as plain characters.
  struct Case {
    std::string text, shown, call;  // call: what GetI18n received ("" none)
  } cases[] = {
      {"plain text", "plain text", ""},
      {"", "", ""},
      {"Unknown,key", "Unknown,key", ""},
      {"Item,sword", "<configI18nName:sword>", "configI18nName|sword|nil"},
      {"Name,sword", "<configI18nName:sword>", "configI18nName|sword|nil"},
      {"configI18nName,sword", "<configI18nName:sword>", "configI18nName|sword|nil"},
      {"Item,sword,3,4", "<configI18nName:sword:3,4>", "configI18nName|sword|3,4"},
      {"Item,", "<configI18nName:>", "configI18nName||nil"},
      {"Item,none", "Item,none", "configI18nName|none|nil"},
      {",starts with a comma", ",starts with a comma", ""},
      {"Item,fails", "Item,fails", "configI18nName|fails|nil"},
      {"Item,empty,x", "Item,empty,x", "configI18nName|empty|x"},
      {"Item,k,a\\nb", "<configI18nName:k:a\nb>", "configI18nName|k|a\nb"},
      {"Item,k,it's", "<configI18nName:k:it's>", "configI18nName|k|it's"},
      {"Item,k,') os.exit() --", "<configI18nName:k:') os.exit() -->", "configI18nName|k|') os.exit() --"},
      {"Item,k,\\65\\x42\\u{263A}", "<configI18nName:k:AB\u263A>", "configI18nName|k|AB\u263A"},
      // An escape Lua refuses: no call, the text shows as it came.
      {"Item,k,a\\999b", "Item,k,a\\999b", ""},
      {"Item,k,a\\qb", "Item,k,a\\qb", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The mock looks up calls when it runs, so a fresh table makes the count below belong to this
    // row alone.
    env->DoString("calls = {}");
    UIPackage::GTextField field;
    field.SetText(c.text);
    // The field keeps the reference as its text; only the displayed text is converted.
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(field.displayText(), c.shown);
    auto calls = CallList();
    // An unchanged display alone does not tell the fallbacks apart: "Unknown,key" must never reach
    // Lua, while "Item,none" must reach it once and then fall back.
    if (c.call.empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], c.call);
    }
  }
}

TEST_F(TextFieldWarperTest, RichTextGetsTheTranslationWithItsTagsStillInPlace) {
  TextFieldWarper::Init();
  // The first Init has already loaded the module, so the replacement goes into the table in
  // package.loaded; the preload function would not run again.
  env->DoString(R"(package.loaded['Utils/StringUtil'].GetI18n = function(t, k) return '[color=#ff0000]' .. k .. '[/color]' end)");
  TextFieldWarper::Init();  // fetches GetI18n anew
  UIPackage::GRichTextField rich;
  rich.SetText("Tip,gold");
  EXPECT_EQ(rich.displayText(), "[color=#ff0000]gold[/color]");
}

// The argument's escapes as Lua's own lexer reads them: for any body, either Lua loads
// 'body' and gives the same bytes, or Lua refuses it and so does the converter.
TEST_F(TextFieldWarperTest, EscapesAreResolvedOrRefusedExactlyAsLuaDoes) {
  // nullopt means refused. A decimal escape takes at most three digits, so \0012 is byte 1
  // followed by "2"; the expected literal is split in two because C++ would otherwise read \x012
  // as one escape.
  struct Case {
    std::string body;
    std::optional<std::string> text;
  } cases[] = {
      {"a\\999b", std::nullopt},   {"a\\256", std::nullopt},  {"a\\255", std::string("a\xff")},
      {"\\0012", std::string("\x01" "2")}, {"\\q", std::nullopt}, {"\\x4", std::nullopt},
      {"\\xg1", std::nullopt},   {"\\u{}", std::nullopt},  {"\\u263A", std::nullopt},
      {"\\u{263A", std::nullopt}, {"\\u{80000000}", std::nullopt}, {"\\u{7FFFFFFF}", std::string("\xfd\xbf\xbf\xbf\xbf\xbf")},
      {"\\u{D800}", std::string("\xed\xa0\x80")}, {"trailing\\", std::nullopt},
      {"a\\z  \n b", std::string("ab")}, {"a\\\r\nb", std::string("a\nb")}, {"it's", std::string("it's")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(TextFieldWarper::UnescapeLuaString(c.body), c.text);
  }

  // Random bodies against Lua itself. A raw quote or line break ends or breaks a Lua literal but is
  // plain text here, so the generator leaves them out except right after a backslash.
  env->DoString(R"(
    function luaReads(body)
      local f, err = load("return '" .. body .. "'")
      if f then return true, f() end
      return false, err
    end)");
  auto luaReads = env->Global<Lua::Function>("luaReads");
  // Fragments of the lexer's messages, enough to tell a refused escape from other load errors,
  // such as an unfinished string.
  const char* const kEscapeErrors[] = {"invalid escape sequence", "decimal escape too large", "hexadecimal digit expected",
                                       "missing '{'", "missing '}'", "UTF-8 value too large"};
  // The lone backslash is listed three times among 25 pieces to make escapes, valid and broken,
  // frequent.
  const std::string pieces[] = {"a", "Z", "0", "1", "2", "5", "9", "x", "u", "z", "{", "}", "F", "f", " ", "\t",
                                "\\", "\\", "\\", "\\\n", "\\\r\n", "\\\n\r", "\\\r", "\\'", "\\\""};
  // The fixed seed gives the same bodies on every run, so a failure can be repeated.
  std::mt19937 rng(6103);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string body;
    const int n = static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) body += pieces[rng() % std::size(pieces)];
    // The second result is the decoded text when ok is true and Lua's error message otherwise.
    auto [ok, value] = luaReads.Call<std::tuple<bool, Lua::Value>>(body);
    const auto ours = TextFieldWarper::UnescapeLuaString(body);
    // A raw quote or line break left after an escaped backslash ends Lua's literal: not comparable.
    const auto error = ok ? std::string() : value.As<std::string>();
    const bool escapeRefused = std::ranges::any_of(kEscapeErrors, [&](const char* e) { return error.find(e) != std::string::npos; });
    // A body ending in a lone backslash is skipped here too: it escapes the closing quote, and Lua
    // reports an unfinished string. The table above covers that case.
    if (!ok && !escapeRefused) continue;
    ++compared;
    if (ok) {
      EXPECT_EQ(ours, value.As<std::string>()) << body;
    } else {
      EXPECT_EQ(ours, std::nullopt) << body << ": " << value.As<std::string>();
    }
  }
  // Keeps the skips from hollowing out the test: over 2000 of the 3000 bodies must really have
  // been compared.
  EXPECT_GT(compared, 2000);
}

}  // namespace
