#pragma once
// A three-part resource version ("1.4.7"): compared by its parts, the received text kept beside
// them. Absent, empty or malformed fields read as 0.
#include <cstdint>
#include <optional>
#include <string>

namespace Halvorn {

class Version {
 public:
  static constexpr const char* VersionFileName = "version.txt";
  static constexpr const char* VersionListFileName = "version_list";
  static constexpr const char* TransferedVersionFileName = "transfered_version.txt";

  Version() = default;
  explicit Version(const std::optional<std::string>& text);
  explicit Version(const std::string& text) : Version(std::optional<std::string>(text)) {}
  explicit Version(const char* text) : Version(text ? std::optional<std::string>(text) : std::nullopt) {}

  std::string ToString() const;
  bool isZero() const { return Main == 0 && Sub == 0 && Fix == 0; }

  // The installed version ("version.txt" through the file search) and the packaged one.
  static Version GetLocalVersion();
  static Version GetInAppVersion();

  friend bool operator==(const Version& a, const Version& b) {
    return a.Main == b.Main && a.Sub == b.Sub && a.Fix == b.Fix;
  }
  friend bool operator<(const Version& a, const Version& b) {
    if (a.Main != b.Main) return a.Main < b.Main;
    if (a.Sub != b.Sub) return a.Sub < b.Sub;
    return a.Fix < b.Fix;
  }
  friend bool operator!=(const Version& a, const Version& b) { return !(a == b); }
  friend bool operator>(const Version& a, const Version& b) { return b < a; }
  friend bool operator<=(const Version& a, const Version& b) { return a < b || a == b; }
  friend bool operator>=(const Version& a, const Version& b) { return a > b || a == b; }

  std::string String = "0.0.0";
  int32_t Main = 0;
  int32_t Sub = 0;
  int32_t Fix = 0;
};

}  // namespace Halvorn
