#pragma once
// A registry of loaded assets by relative path, one per asset type, with reference counts and
// last-use times, for code that loads assets itself and wants them shared by path. The handles of
// ResMgr do not go through it. Main thread only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/Util.h"

namespace Halvorn {

template <class T>
class SAsset {
 public:
  // Leaves the registry (LoadedSAssets::Del of its path).
  void Del();

  std::string RelPath;
  std::shared_ptr<T> Object;
  uint32_t RefCount = 0;
  std::string BundlePath;
  int64_t UsedAt = 0;  // Unix time, whole seconds
};

// The records of asset type T: relative path -> record, and the asset's instance id -> its path.
// The two always agree: a path's record holds the object that the index maps to that path.
template <class T>
struct SAssetDict {
  static std::unordered_map<std::string, std::shared_ptr<SAsset<T>>>& Loaded() {
    static std::unordered_map<std::string, std::shared_ptr<SAsset<T>>> loaded;
    return loaded;
  }
  static std::unordered_map<int64_t, std::string>& index() {
    static std::unordered_map<int64_t, std::string> byObject;
    return byObject;
  }
};

class LoadedSAssets {
 public:
  template <class T>
  static bool Contains(const std::string& relPath) {
    return SAssetDict<T>::Loaded().contains(relPath);
  }

  // One more reference on the path's asset; none when the path is not stored.
  template <class T>
  static std::shared_ptr<T> Get(const std::string& relPath) {
    auto& loaded = SAssetDict<T>::Loaded();
    auto it = loaded.find(relPath);
    if (it == loaded.end()) return nullptr;
    auto& record = *it->second;
    ++record.RefCount;
    record.UsedAt = Util::GetTimestamp();
    return record.Object;
  }

  // Stores obj under relPath with one reference; an empty bundlePath means relPath. A record
  // already at the path is replaced. Raises std::invalid_argument for a null object or one
  // already stored under another path; nothing is stored then.
  template <class T>
  static void Add(const std::string& relPath, std::shared_ptr<T> obj, const std::string& bundlePath) {
    if (!obj) throw std::invalid_argument("LoadedSAssets.Add: no object for " + relPath);
    auto& loaded = SAssetDict<T>::Loaded();
    auto& index = SAssetDict<T>::index();
    const int64_t id = obj->GetInstanceID();
    if (auto it = index.find(id); it != index.end() && it->second != relPath)
      throw std::invalid_argument("LoadedSAssets.Add: " + relPath + " is already stored as " + it->second);
    auto record = std::make_shared<SAsset<T>>();
    record->RelPath = relPath;
    record->Object = std::move(obj);
    record->RefCount = 1;
    record->BundlePath = bundlePath.empty() ? relPath : bundlePath;
    record->UsedAt = Util::GetTimestamp();
    auto& slot = loaded[relPath];
    if (slot) index.erase(slot->Object->GetInstanceID());
    slot = std::move(record);
    index[id] = relPath;
  }

  // One reference fewer on obj's record, which goes at 0; false when it had none. Raises
  // std::out_of_range when obj is not stored.
  template <class T>
  static bool Release(const std::shared_ptr<T>& obj) {
    auto& index = SAssetDict<T>::index();
    auto path = obj ? index.find(obj->GetInstanceID()) : index.end();
    if (path == index.end()) throw std::out_of_range("LoadedSAssets.Release: the object is not stored");
    auto& loaded = SAssetDict<T>::Loaded();
    auto it = loaded.find(path->second);
    if (it == loaded.end() || it->second->RefCount == 0) return false;
    auto record = it->second;
    if (--record->RefCount == 0) record->Del();
    return true;
  }

  // Removes the path and its object; nothing when the path is not stored.
  template <class T>
  static void Del(const std::string& relPath) {
    auto& loaded = SAssetDict<T>::Loaded();
    auto it = loaded.find(relPath);
    if (it == loaded.end()) return;
    auto record = std::move(it->second);  // relPath may be this record's own RelPath
    loaded.erase(it);
    SAssetDict<T>::index().erase(record->Object->GetInstanceID());
  }

  // Forgets every record of T.
  template <class T>
  static void Clean() {
    SAssetDict<T>::Loaded().clear();
    SAssetDict<T>::index().clear();
  }
};

template <class T>
void SAsset<T>::Del() {
  LoadedSAssets::Del<T>(RelPath);
}

}  // namespace Halvorn
