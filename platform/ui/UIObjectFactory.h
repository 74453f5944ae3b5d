#pragma once
// The UI package's object factory: which class the package makes for an item or a child. Object
// classes are registered by type name; an item can be given a creator (a binding class, a Lua
// extension) by its url, either form; loaders are made of the loader class named by
// SetLoaderExtension. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/GObject.h"

namespace UIPackage {

class GLoader;
class PackageItem;

class UIObjectFactory {
 public:
  using Creator = std::function<std::shared_ptr<GObject>()>;

  // The loader class by the type name it was registered under; empty means the built-in loader.
  static void SetLoaderExtension(const std::string& loaderTypeName) { loaderType_ = loaderTypeName; }
  static const std::string& LoaderExtension() { return loaderType_; }
  // A loader of the loader class (the built-in one when the class is not registered or makes no loader).
  static std::shared_ptr<GLoader> NewLoader();

  // Extensions: a package item url -> the type name of the class the factory makes for it.
  static void SetPackageItemExtension(const std::string& url, const std::string& typeName) { extensions_[url] = typeName; }
  static const std::map<std::string, std::string>& PackageItemExtensions() { return extensions_; }
  // Creators: a package item url -> the function that makes the object whenever the package
  // builds that item.
  static void SetPackageItemExtension(const std::string& url, Creator creator) { creators_[url] = std::move(creator); }
  // The object for an item url: its creator's, else one of its extension's type, else none.
  static std::shared_ptr<GObject> NewObject(const std::string& url);
  // The object for an item under either of its urls ("ui://<id><item id>", "ui://<name>/<item
  // name>"), else the built-in class of the item's kind.
  static std::shared_ptr<GObject> NewObject(const PackageItem& item);
  // The built-in (or registered) class of a kind name ("text", "loader", "button", ...).
  static std::shared_ptr<GObject> NewOfKind(const std::string& kind);

  // Object classes by name ("GObject", "GComponent", "GButton", ...).
  static void RegisterType(const std::string& typeName, Creator creator) { Types()[typeName] = std::move(creator); }
  static std::shared_ptr<GObject> NewOfType(const std::string& typeName);

  // Forgets every extension and the loader class (the object classes stay).
  static void Clear() {
    extensions_.clear();
    creators_.clear();
    loaderType_.clear();
  }

 private:
  static std::map<std::string, Creator>& Types();
  static inline std::string loaderType_;
  static inline std::map<std::string, std::string> extensions_;
  static inline std::map<std::string, Creator> creators_;
};

}  // namespace UIPackage
