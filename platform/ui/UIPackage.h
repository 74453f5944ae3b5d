#pragma once
// The UI packages that are added, each a set of items read from a description file of our own
// (JSON): {"name", "id", "items": [{"id", "name", "type": "image"|"sound"|"component", "width", "height",
// "file" (images, sounds), "extension": "button"|"progressBar"|"list"|"label" (components), "title",
// "value", "max", "controllers": [{"name", "pages": [...], "selected"}], "transitions": [names],
// "children": [{"type", "name", "id", "src", "x", "y", "width", "height", "scaleX", "scaleY",
// "pivotX", "pivotY", "visible", "touchable", "group", "text", "fontSize", "url", "fill",
// "shape", "color", "value", "max", "defaultItem"}]}]}.
// Items are addressed as "ui://<package name>/<item name>" or "ui://<package id><item id>".
// Where the description and images come from is the loaders' business (hooks set by the app).
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/GObject.h"
#include "platform/ui/PackageItem.h"

namespace UIPackage {

class UIPackage {
 public:
  // The description text of the package of that name, or none.
  static inline std::function<std::optional<std::string>(const std::string& name)> descriptionLoader;
  // An image file of a package as a texture, or null.
  static inline std::function<std::shared_ptr<Engine::Texture2D>(const UIPackage& package, const std::string& file)>
      textureLoader;
  // Gives back what textureLoader lent, once per image file loaded, when the package is removed.
  static inline std::function<void(const UIPackage& package, const std::string& file)> textureUnloader;

  // Adds the package of that name through descriptionLoader; the one already added when it is.
  // Null (with an error in the engine log) when it cannot be read.
  static std::shared_ptr<UIPackage> AddPackage(const std::string& name);
  // Adds a package from its description text (replacing one of the same name); null on an error.
  static std::shared_ptr<UIPackage> AddPackageFromDescription(const std::string& description, std::string* error = nullptr);
  // Removes the package of that name or id; objects made from it keep working.
  static void RemovePackage(const std::string& nameOrId);
  static void RemoveAllPackages();
  static std::shared_ptr<UIPackage> GetByName(const std::string& name);
  static std::shared_ptr<UIPackage> GetById(const std::string& id);
  static std::vector<std::string> GetPackageNames();
  static size_t Count() { return packages_.size(); }

  // The resource loader of a package added with one: asked for an item's asset (its file as
  // assetNamePrefix + name + extension, the extension with its dot or empty) of the asset type
  // the item needs; it answers later through SetItemAsset.
  using LoadResourceAsync = std::function<void(const std::string& name, const std::string& extension,
                                               const Engine::AssetType& type, PackageItem& item)>;
  // Adds a package from its description with a resource loader; a package of that name already
  // added is the answer (one package however often it is added). Null on a bad description.
  static std::shared_ptr<UIPackage> AddPackage(std::string_view description, const std::string& assetNamePrefix,
                                               LoadResourceAsync loadFunc);
  // An item's asset arrived: a texture for an image, a clip for a sound.
  void SetItemAsset(PackageItem& item, std::shared_ptr<Engine::Asset> asset, DestroyMethod method);
  // The clip of a sound item; null until its resource loader delivered it.
  static std::shared_ptr<NAudioClip> GetSound(PackageItem& item);
  // Lets go of every texture (their release handlers run) and destroys every clip. Removing a
  // package does it too.
  void UnloadAssets();

  // Reads a description; null with the error text when it is not one.
  static std::unique_ptr<UIPackage> Parse(const std::string& description, std::string& error);

  static std::shared_ptr<GObject> CreateObject(const std::string& packageName, const std::string& itemName);
  static std::shared_ptr<GObject> CreateObjectFromURL(const std::string& url);
  // "ui://<id><item id>" of an item given by names; "" when there is none.
  static std::string GetItemURL(const std::string& packageName, const std::string& itemName);
  static std::shared_ptr<PackageItem> GetItemByURL(const std::string& url);
  // Makes the object for an item: the factory's class for it, else the built-in one.
  static std::shared_ptr<GObject> CreateObject(const std::shared_ptr<PackageItem>& item);
  // The texture of an image item (loaded on first use); null when it has none.
  static std::shared_ptr<NTexture> GetTexture(PackageItem& item);

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  const std::vector<std::shared_ptr<PackageItem>>& items() const { return items_; }
  std::shared_ptr<PackageItem> GetItem(const std::string& itemId) const;
  std::shared_ptr<PackageItem> GetItemByName(const std::string& itemName) const;

 private:
  std::string name_;
  std::string id_;
  std::vector<std::shared_ptr<PackageItem>> items_;
  // The same items by id and by name, filled as they are read (each is unique in its package).
  std::unordered_map<std::string, std::shared_ptr<PackageItem>> byId_, byName_;
  std::string assetNamePrefix_;
  LoadResourceAsync loadFunc_;
  // Asks the resource loader for an item's asset once until it arrives.
  void RequestAsset(PackageItem& item, const Engine::AssetType& type);
  std::map<std::string, std::shared_ptr<Engine::Texture2D>> loadedFiles_;  // image file -> texture

  static void Unload(UIPackage& package);

  static inline std::map<std::string, std::shared_ptr<UIPackage>> packages_;  // by name
};

}  // namespace UIPackage
