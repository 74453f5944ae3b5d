#pragma once
#include <string>

namespace UIPackage {

// Process-wide UI settings.
struct UIConfig {
  static inline std::string defaultFont;
};

}  // namespace UIPackage
