#pragma once
// The UI package's object factory: the replaceable loader class and the component extensions
// registered for package items.
#include <functional>
#include <map>
#include <string>

namespace UIPackage {

class UIObjectFactory {
 public:
  // The loader class is named by the type that creates loaders; empty means the built-in loader.
  static void SetLoaderExtension(const std::string& loaderTypeName) { loaderType_ = loaderTypeName; }
  static const std::string& LoaderExtension() { return loaderType_; }

  // Extensions: a package item URL -> the component type that the factory creates for it.
  static void SetPackageItemExtension(const std::string& url, const std::string& typeName) { extensions_[url] = typeName; }
  static const std::map<std::string, std::string>& PackageItemExtensions() { return extensions_; }

  // Forgets every extension and the loader class.
  static void Clear() {
    extensions_.clear();
    loaderType_.clear();
  }

 private:
  static inline std::string loaderType_;
  static inline std::map<std::string, std::string> extensions_;
};

}  // namespace UIPackage
