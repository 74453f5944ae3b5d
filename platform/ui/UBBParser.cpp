/*
 * Turns bracket markup into rich-text markup in one pass from left to right. Parse copies plain
 * text through, cuts out what stands between "[" and "]", and lets the handler of that name supply
 * the replacement. No stack of open tags is kept, so opening and closing tags are replaced
 * independently and unbalanced input comes out unbalanced. Parse reads the handler table at each
 * tag, so a handler replaced on the shared parser counts from the next tag.
 */
#include "platform/ui/UBBParser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace UIPackage {

namespace {

// The signed number at the start of `attr` (a sign, then digits; the rest is ignored), saturated
// well past the int range; none without digits.
std::optional<int64_t> LeadingNumber(std::string_view attr) {
  if (attr.size() < 2 || (attr[0] != '+' && attr[0] != '-')) return std::nullopt;
  int64_t value = 0;
  size_t i = 1;
  // Capping after each digit keeps the next multiplication by ten within 64 bits, however many
  // digits follow.
  for (; i < attr.size() && attr[i] >= '0' && attr[i] <= '9'; ++i) value = std::min<int64_t>(value * 10 + (attr[i] - '0'), INT64_C(1) << 40);
  if (i == 1) return std::nullopt;
  return attr[0] == '-' ? -value : value;
}

UBBParser::TagHandler Simple(const std::string& open, const std::string& close) {
  return [open, close](const std::string&, bool end, const std::string&) { return end ? close : open; };
}

}  // namespace

UBBParser::UBBParser() {
  handlers["b"] = Simple("<b>", "</b>");
  handlers["i"] = Simple("<i>", "</i>");
  handlers["u"] = Simple("<u>", "</u>");
  handlers["color"] = [](const std::string&, bool end, const std::string& attr) {
    return end ? std::string("</font>") : "<font color=\"" + attr + "\">";
  };
  handlers["size"] = [this](const std::string&, bool end, const std::string& attr) {
    if (end) return std::string("</font>");
    std::string size = attr;
    if (!attr.empty() && (attr[0] == '+' || attr[0] == '-')) {
      // Relative to the default, kept within the font sizes (0..INT_MAX) whatever the text says.
      const int64_t delta = LeadingNumber(attr).value_or(0);
      // With the default of 12, "+2" gives 14, "-20" gives 0, and a sign without digits gives 12.
      size = std::to_string(std::clamp<int64_t>(int64_t{defaultTagFontSize} + delta, 0, INT_MAX));
    }
    return "<font size=\"" + size + "\">";
  };
  handlers["url"] = [](const std::string&, bool end, const std::string& attr) {
    return end ? std::string("</a>") : "<a href=\"" + attr + "\" target=\"_blank\">";
  };
}

UBBParser& UBBParser::inst() {
  static UBBParser parser;
  return parser;
}

std::string UBBParser::Parse(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('[', pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    if (open > 0 && text[open - 1] == '\\') {
      // The backslash is dropped and the search resumes after the bracket, so "a\[b]" comes out as
      // "a[b]".
      out.append(text.substr(pos, open - 1 - pos));
      out += '[';
      pos = open + 1;
      continue;
    }
    out.append(text.substr(pos, open - pos));
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    std::string_view tag = text.substr(open + 1, close - open - 1);
    const bool end = !tag.empty() && tag[0] == '/';
    if (end) tag.remove_prefix(1);
    std::string name(tag), attr;
    // Only the first "=" splits, so "url=p?x=1" has the value "p?x=1".
    if (size_t eq = tag.find('='); eq != std::string_view::npos) {
      name = std::string(tag.substr(0, eq));
      attr = std::string(tag.substr(eq + 1));
    }
    auto it = handlers.find(name);
    if (it == handlers.end() || !it->second) {
      out.append(text.substr(open, close - open + 1));
    } else {
      out += it->second(name, end, attr);
    }
    pos = close + 1;
  }
  return out;
}

}  // namespace UIPackage
