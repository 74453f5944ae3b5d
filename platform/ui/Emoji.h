#pragma once
// One emoji of a rich text field: the package image item shown for its code point.
#include <string>

namespace UIPackage {

struct Emoji {
  Emoji() = default;
  explicit Emoji(std::string u) : url(std::move(u)) {}
  std::string url;
  int width = 0, height = 0;  // 0: the image's own size
};

}  // namespace UIPackage
