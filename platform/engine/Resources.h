#pragma once
// The engine's asset housekeeping and the app's built-in resources (assets shipped inside the app,
// found by path). Assets here are shared objects that go away with their last holder, so nothing
// unreferenced stays loaded: an unload request has nothing left to free and is only counted.
// Main thread only.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Asset.h"

namespace Engine {

class Resources {
 public:
  static void UnloadUnusedAssets() { ++unloadRequests_; }
  static int UnloadRequestCount() { return unloadRequests_; }

  // The built-in asset at `path` when it is of type T (or derived); none otherwise.
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    auto it = builtins_.find(path);
    if (it == builtins_.end() || !it->second->GetType().IsA(T::StaticType())) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }
  // What the app ships: the host (or a test) puts its built-in assets here.
  static void AddBuiltin(const std::string& path, std::shared_ptr<Asset> asset) { builtins_[path] = std::move(asset); }
  static void RemoveBuiltin(const std::string& path) { builtins_.erase(path); }

 private:
  static inline int unloadRequests_ = 0;
  static inline std::map<std::string, std::shared_ptr<Asset>> builtins_;
};

}  // namespace Engine
