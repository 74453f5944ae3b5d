#pragma once
// One packing rule: a project folder and how the files under it are grouped into bundles.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Halvorn {

enum class BundlePackStrategy : int32_t {
  LastDir = 0,       // one bundle per folder holding the file
  SubDirOrFile = 1,  // one bundle per first-level sub-folder of the rule folder, or per file in it
  SingleFile = 2,    // one bundle per file
};

class BundleSetting {
 public:
  std::string Dir;  // project folder, e.g. "Assets/BundleResources/ui"; compared exactly
  std::vector<std::string> Ignores;  // not used
  BundlePackStrategy Strategy = BundlePackStrategy::LastDir;
  std::string SingleNameStrip;    // regular expression removed from the map key
  std::string SingleBundleStrip;  // regular expression removed from the bundle name
  bool UsedMD5Name = false;       // the bundle name's last part is the MD5 path of the name

  // The bundle name of a project path by this rule alone (see the Algorithms of the rules).
  std::string GetBundleName(const std::string& path, bool disableMD5) const;

  // `text` with every match of the regular expression `pattern` removed; none, with an error
  // text, when the pattern does not compile or the text is not UTF-8. Compiled patterns are cached.
  static std::optional<std::string> RemoveMatches(const std::string& text, const std::string& pattern,
                                                  std::string& error);
};

}  // namespace Halvorn
