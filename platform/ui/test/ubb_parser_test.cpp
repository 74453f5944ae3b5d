// The bracket-markup parser on text a player can write: relative sizes at and past the int
// range, and random markup checked against a plain model of the size tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include "platform/ui/UBBParser.h"

namespace UIPackage {
namespace {

TEST(UBBParser, RelativeSizesSaturateWithinTheFontSizeRange) {
  const std::pair<const char*, const char*> cases[] = {
      {"[size=+2]a[/size]", "<font size=\"14\">a</font>"},
      {"[size=-2]a", "<font size=\"10\">a"},
      {"[size=30]a", "<font size=\"30\">a"},
      {"[size=+2147483647]a", "<font size=\"2147483647\">a"},
      {"[size=+2147483636]a", "<font size=\"2147483647\">a"},
      {"[size=+2147483635]a", "<font size=\"2147483647\">a"},
      {"[size=+2147483634]a", "<font size=\"2147483646\">a"},
      {"[size=+99999999999999999999999]a", "<font size=\"2147483647\">a"},
      {"[size=-2147483648]a", "<font size=\"0\">a"},
      {"[size=-99999999999999999999999]a", "<font size=\"0\">a"},
      {"[size=-20]a", "<font size=\"0\">a"},
      {"[size=+]a", "<font size=\"12\">a"},
      {"[size=+x]a", "<font size=\"12\">a"},
      {"[size=+3px]a", "<font size=\"15\">a"},
  };
  UBBParser parser;
  for (const auto& [text, shown] : cases) EXPECT_EQ(parser.Parse(text), shown) << text;
}

// What a text that is exactly one relative size tag shows: the default plus the number (its
// leading digits, "+" or "-"), kept within 0..INT_MAX; nothing for any other text.
std::optional<std::string> Model(const std::string& text, int defaultSize) {
  static const std::regex relative(R"(\[size=([+-])([0-9]*)[^\]\[]*\])");
  std::smatch m;
  if (!std::regex_match(text, m, relative)) return std::nullopt;
  std::string digits = m[2].str();
  long long size = defaultSize;
  if (!digits.empty()) digits = digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (!digits.empty()) {
    const long long value = digits.size() > 12 ? LLONG_MAX / 4 : std::stoll(digits);
    size = m[1].str() == "+" ? size + value : size - value;
  }
  return "<font size=\"" + std::to_string(std::clamp<long long>(size, 0, INT_MAX)) + "\">";
}

// Random texts of tags, signs, digits and brackets: no size comes out negative, and a text that
// is one relative size tag (made on purpose every other round) shows what the model says.
TEST(UBBParser, RandomMarkupKeepsEverySizeInRange) {
  std::mt19937 random(38);
  const char* pieces[] = {"[size=+", "[size=-", "[size=", "]", "[/size]", "[b]", "\\[", "x", "=", "[", "+"};
  const std::regex shownSize(R"re(<font size="(-?[0-9]+)">)re");
  UBBParser parser;
  parser.defaultTagFontSize = 7;
  int modelled = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    if (round % 2) {
      text = std::string(random() % 2 ? "[size=+" : "[size=-") + std::string(random() % 30, static_cast<char>('0' + random() % 10)) +
             (random() % 4 ? "" : "px") + "]";
    } else {
      for (int n = static_cast<int>(random() % 12), i = 0; i < n; ++i) {
        text += pieces[random() % std::size(pieces)];
        if (random() % 3 == 0) text += std::string(1 + random() % 25, static_cast<char>('0' + random() % 10));
      }
    }
    const std::string shown = parser.Parse(text);
    if (auto expected = Model(text, parser.defaultTagFontSize)) {
      ++modelled;
      EXPECT_EQ(shown, *expected) << text;
    }
    for (std::sregex_iterator it(shown.begin(), shown.end(), shownSize), end; it != end; ++it)
      EXPECT_NE((*it)[1].str()[0], '-') << text << " -> " << shown;
  }
  EXPECT_GE(modelled, 1500);
}

}  // namespace
}  // namespace UIPackage
