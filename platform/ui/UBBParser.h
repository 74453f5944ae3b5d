#pragma once
// The UI package's bracket-markup parser: "[tag=value]...[/tag]" becomes the markup of the rich
// text it feeds. Each tag has a handler, found by the tag's name and replaceable by name; a tag
// without a handler stays as written. "\[" is a literal bracket. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace UIPackage {

class UBBParser {
 public:
  // (tag name, whether it is the closing tag, the value after "=") -> what replaces the tag.
  using TagHandler = std::function<std::string(const std::string& tagName, bool end, const std::string& attr)>;

  UBBParser();
  virtual ~UBBParser() = default;

  std::map<std::string, TagHandler> handlers;
  // Size of [size] values given with a sign ("+2") is relative to this; the sum is kept within
  // 0..INT_MAX.
  int defaultTagFontSize = 12;

  std::string Parse(std::string_view text) const;

  static UBBParser& inst();
};

}  // namespace UIPackage
