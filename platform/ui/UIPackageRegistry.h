#pragma once
// The UI packages that are added, by name. A stand-in for the package runtime's package table.
#include <set>
#include <string>

namespace UIPackage {

class UIPackageRegistry {
 public:
  static void AddPackage(const std::string& name) { packages_.insert(name); }
  static void RemovePackage(const std::string& name) { packages_.erase(name); }
  static void RemoveAllPackages() { packages_.clear(); }
  static bool Has(const std::string& name) { return packages_.count(name) != 0; }
  static size_t Count() { return packages_.size(); }

 private:
  static inline std::set<std::string> packages_;
};

}  // namespace UIPackage
