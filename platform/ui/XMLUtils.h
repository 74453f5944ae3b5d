#pragma once
// The UI package's XML text escaping.
#include <string>
#include <string_view>

namespace UIPackage {

struct XMLUtils {
  // & < > ' " as their entities.
  static std::string EncodeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
      }
    }
    return out;
  }
};

}  // namespace UIPackage
