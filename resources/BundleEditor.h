#pragma once
// Reads the packing rules: on a device the text asset "bundle" of the configuration bundle; in
// the editor (a project folder is set, as the packer does) the project file
// "Assets/BundleResources/confs/bundle.txt".
#include <optional>
#include <string>
#include <vector>

#include "resources/BundleSetting.h"

namespace Halvorn {

class BundleEditor {
 public:
  // One rule as read.
  struct JsonItem {
    std::string Dir;
    BundlePackStrategy Strategy = BundlePackStrategy::LastDir;
    bool MD5 = false;
    std::string NameStrip;
    std::string BundleStrip;
  };

  // The rules read so far; none until read.
  static inline std::optional<std::vector<JsonItem>> result;
  // The project folder the editor reads the rules from; empty outside the editor.
  static inline std::string ProjectRoot;
  static constexpr const char* kRulesFile = "Assets/BundleResources/confs/bundle.txt";

  // The rules, read once (until BundleConfig::Reset) and sorted deepest folder first. Rules that
  // do not parse count as an empty list; while there is nothing to read (no configuration bundle,
  // no project file) the list is empty and nothing is kept.
  static const std::vector<JsonItem>& GetConf();
  // A JSON array of rules; none when the text does not parse or is not an array. An element that
  // is not a well-formed rule is skipped with an error log.
  static std::optional<std::vector<JsonItem>> ReadJson(const std::string& content);
};

}  // namespace Halvorn
