#pragma once
// Base of every asset a bundle hands out, and the run-time type descriptors that let callers ask
// a bundle for "an asset of type T" the way the engine's loading calls take a type.
//
// Assets are shared: the bundle that loaded one keeps it (so loading it again gives the same
// object) and callers hold std::shared_ptr. Unloading a bundle with its objects destroys them:
// IsDestroyed() turns true and every Ref to them tests false, while the memory stays valid for
// whoever still holds a pointer. Main thread only.
#include <string>

#include "platform/engine/Object.h"

namespace Engine {

// One asset type: a name and the type it derives from (none for the root type).
class AssetType {
 public:
  AssetType(std::string name, const AssetType* base) : name_(std::move(name)), base_(base) {}
  AssetType(const AssetType&) = delete;
  AssetType& operator=(const AssetType&) = delete;

  const std::string& Name() const { return name_; }
  const AssetType* Base() const { return base_; }
  // This type or one derived from `other`.
  bool IsA(const AssetType& other) const {
    for (const AssetType* t = this; t; t = t->base_)
      if (t == &other) return true;
    return false;
  }
  // Derived from `other`, `other` itself excluded.
  bool IsSubclassOf(const AssetType& other) const { return this != &other && IsA(other); }

 private:
  std::string name_;
  const AssetType* base_;
};

// Declares the static and the virtual type of an asset class.
#define HALVORN_ASSET_TYPE(Class, BaseClass)                                   \
 public:                                                                       \
  static const ::Engine::AssetType& StaticType() {                             \
    static const ::Engine::AssetType type(#Class, &BaseClass::StaticType());   \
    return type;                                                               \
  }                                                                            \
  const ::Engine::AssetType& GetType() const override { return StaticType(); } \
                                                                               \
 private:

class Asset : public Object {
 public:
  // The root type: every asset is an "Object" (a request of this type matches anything).
  static const AssetType& StaticType() {
    static const AssetType type("Object", nullptr);
    return type;
  }
  virtual const AssetType& GetType() const { return StaticType(); }

  // Destroys the asset as unloading its bundle with its objects does.
  virtual void DestroyAsset() { MarkDestroyed(); }
};

}  // namespace Engine
