#pragma once
// The UI package's object factory: the replaceable loader class and the component extensions
// registered for package items.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/GObject.h"

namespace UIPackage {

class UIObjectFactory {
 public:
  // The loader class is named by the type that creates loaders; empty means the built-in loader.
  static void SetLoaderExtension(const std::string& loaderTypeName) { loaderType_ = loaderTypeName; }
  static const std::string& LoaderExtension() { return loaderType_; }

  // Extensions: a package item URL -> the component type that the factory creates for it.
  static void SetPackageItemExtension(const std::string& url, const std::string& typeName) { extensions_[url] = typeName; }
  static const std::map<std::string, std::string>& PackageItemExtensions() { return extensions_; }

  // Creators: a package item URL -> the function that makes the object whenever the package
  // builds that item.
  using Creator = std::function<std::shared_ptr<GObject>()>;
  static void SetPackageItemExtension(const std::string& url, Creator creator) { creators_[url] = std::move(creator); }
  // The object for an item: its creator's, else none (the package builds its own).
  static std::shared_ptr<GObject> NewObject(const std::string& url) {
    auto it = creators_.find(url);
    return it == creators_.end() ? nullptr : it->second();
  }

  // Object classes by name, for extensions that name the class to make.
  static void RegisterType(const std::string& typeName, Creator creator) { types_[typeName] = std::move(creator); }
  static std::shared_ptr<GObject> NewOfType(const std::string& typeName) {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : it->second();
  }

  // Forgets every extension and the loader class (the object classes stay).
  static void Clear() {
    extensions_.clear();
    creators_.clear();
    loaderType_.clear();
  }

 private:
  static inline std::string loaderType_;
  static inline std::map<std::string, std::string> extensions_;
  static inline std::map<std::string, Creator> creators_;
  static inline std::map<std::string, Creator> types_ = {
      {"GObject", [] { return std::make_shared<GObject>(); }},
      {"GComponent", [] { return std::make_shared<GComponent>(); }},
  };
};

}  // namespace UIPackage
