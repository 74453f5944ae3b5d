#pragma once
// The handle of one named asset of one asset type in one bundle. It loads the asset once through
// the asset queue, hands it out again without loading, counts the references handed out (for
// diagnostics: the bundle record's own count decides unloading), keeps the sprites of a sprite
// sheet by name, and makes scene objects from a template through the creation queue.
//
// Records make handles (AssetBundleInfo::CreateAssetInfo) and the resource manager's registry of
// the type owns them; a handle holds its record. Lua receives assets, never handles. Main thread
// only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Task.h"
#include "resources/AssetBundleInfo.h"
#include "resources/AssetLoader.h"
#include "resources/AssetRawInfo.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace Halvorn {

// Lua reads it. Loading and Released are never set.
enum class AssetState : int32_t { Fresh = 0, Loading = 1, Loaded = 2, Error = 3, Released = 4 };

template <class T>
class AssetInfo : public ICachedAsset, public std::enable_shared_from_this<AssetInfo<T>> {
 public:
  using RawInfoType = Framework::ResAssets::LoadHelper::AssetRawInfo;

  AssetInfo(const std::string& _assetName, std::shared_ptr<AssetBundleInfo> bundleInfo, bool loadAllAsset)
      : assetName(_assetName), AssetPath(_assetName), _loadAllSubAsset(loadAllAsset), parent(bundleInfo),
        RawInfo(_assetName, std::move(bundleInfo), {}, loadAllAsset, &T::StaticType()) {}

  // One handle reference (and a bundle reference with `retainCount`), then the asset: at once
  // when loaded, else through the asset queue (within the call when not `isAsync`). None when
  // the load yields nothing.
  Engine::Task<std::shared_ptr<T>> GetAsset(bool retainCount, bool isAsync, LoadQueuePriority priority) {
    RetainAsset(retainCount);
    if (State == AssetState::Loaded) return Engine::Task<std::shared_ptr<T>>::FromResult(Asset);
    return LoadAsset(isAsync, priority);
  }

  // The load of a handle that is not loaded, through the asset queue, taking no reference.
  Engine::Task<std::shared_ptr<T>> LoadAsset(bool isAsync, LoadQueuePriority priority) {
    using Framework::ResAssets::LoadHelper::AssetArray;
    auto self = this->shared_from_this();
    auto record = parent.lock();
    Engine::CancellationToken token = record ? record->cancelToken : Engine::CancellationToken();
    RawInfo.SetAssetInfo(this->weak_from_this());
    auto& queue = ResMgr::ResQueue().Asset();
    if (_loadAllSubAsset) {
      auto result = co_await queue.template Enqueue<AssetArray>(RawInfo, token, priority, isAsync);
      UpdateState(result.second);
    } else {
      auto result = co_await queue.template Enqueue<std::shared_ptr<T>>(RawInfo, token, priority, isAsync);
      UpdateState(std::move(result.second));
    }
    co_return Asset;
  }

  // A new scene object made from the template; the template reference GetAsset takes stays with
  // the caller. None on failure.
  Engine::Task<Engine::Ref<Engine::GameObject>> GetGO(bool retainCount, bool isAsync, LoadQueuePriority priority) {
    auto self = this->shared_from_this();
    auto prefab = co_await GetAsset(retainCount, isAsync, priority);
    if (!Live(prefab)) co_return Engine::Ref<Engine::GameObject>();
    auto record = parent.lock();
    if (!record) {
      Log::Error("BundleInfo is null when GetGO: {0}", assetName);
      co_return Engine::Ref<Engine::GameObject>();
    }
    const bool loaded = record->Loaded();
    if (!loaded || record->BundleReleased || !record->ab) {
      Log::Error("Bundle is not loaded or released when GetGO: {0} Loaded={1} Released={2}", assetName,
                 loaded ? "True" : "False", record->BundleReleased ? "True" : "False");
      co_return Engine::Ref<Engine::GameObject>();
    }
    record->RetainAssetInfo();
    record->Touch();
    RawInfo.SetAssetInfo(this->weak_from_this());
    std::pair<bool, Engine::Ref<Engine::GameObject>> result;
    try {
      result = co_await ResMgr::ResQueue().GO().template Enqueue<Engine::Ref<Engine::GameObject>>(
          RawInfo, record->cancelToken, priority, isAsync);
    } catch (...) {
      record->ReleaseAssetInfo(1);
      throw;
    }
    if (!result.first && !result.second) Log::Error("Failed to instantiate GameObject: {0}", assetName);
    record->ReleaseAssetInfo(1);
    co_return result.second;
  }

  // The sheet's sprite of that name; none without a sprite table. A name the sheet lacks raises
  // std::out_of_range.
  std::shared_ptr<Engine::Sprite> GetSubAsset(const std::string& spriteName) const {
    if (!_spritesDict) return nullptr;
    auto it = _spritesDict->find(spriteName);
    if (it == _spritesDict->end()) throw std::out_of_range("sprite not found in " + assetName + ": " + spriteName);
    return it->second;
  }

  void RetainAsset(bool retainParent) {
    ++refCount;
    auto record = parent.lock();
    if (!record) {
      Log::Error("Bundle release {0}", assetName);
      return;
    }
    record->Touch();
    if (retainParent) record->RetainAssetInfo();
  }

  void ReleaseAsset(uint32_t _refCount) {
    refCount -= _refCount;  // diagnostics only; the record reports an over-release
    ResMgr::LogBundleInfo("Release Asset Path {0}", assetName);
    if (auto record = parent.lock()) record->ReleaseAssetInfo(_refCount);
  }

  void UpdateState(std::shared_ptr<T> _asset) {
    if (Live(Asset)) return;
    Asset = std::move(_asset);
    if (!Live(Asset)) {
      State = AssetState::Error;
      Log::Error("asset load failed {0}", assetName);
      return;
    }
    State = AssetState::Loaded;
  }

  // A sub-asset load: the sprites of the list by name; the asset is the last sprite (none when T
  // is not a sprite type).
  void UpdateState(const std::vector<std::shared_ptr<Engine::Asset>>& sprites) {
    if (Live(Asset)) return;
    if (sprites.empty()) {
      State = AssetState::Error;
      Log::Error("asset load failed {0}", assetName);
      return;
    }
    _spritesDict = std::make_unique<std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>>();
    for (const auto& element : sprites) {
      if (!element || element->IsDestroyed() || &element->GetType() != &Engine::Sprite::StaticType()) continue;
      auto sprite = std::static_pointer_cast<Engine::Sprite>(element);
      (*_spritesDict)[sprite->name] = sprite;
      Asset = std::dynamic_pointer_cast<T>(std::shared_ptr<Engine::Asset>(sprite));
    }
    State = AssetState::Loaded;
  }

  std::shared_ptr<Engine::GameObjectTemplate> GetGo() const override {
    if (!Asset || &Asset->GetType() != &Engine::GameObjectTemplate::StaticType()) return nullptr;
    return std::static_pointer_cast<Engine::GameObjectTemplate>(std::shared_ptr<Engine::Asset>(Asset));
  }
  void AddToCache(ICachedAssetSource& source) override {
    source.CommitAddAssetCache(typeid(T), assetName, this->shared_from_this());
  }
  void DelFromCache(ICachedAssetSource& source) override {
    auto self = this->shared_from_this();  // the registry may hold the last reference
    source.CommitDelAssetCache(typeid(T), assetName);
    Asset = nullptr;
    Released = true;
  }

  bool LoadAllSubAsset() const { return _loadAllSubAsset; }
  size_t SpriteCount() const { return _spritesDict ? _spritesDict->size() : 0; }
  bool HasSpriteTable() const { return _spritesDict != nullptr; }

  std::shared_ptr<T> Asset;
  AssetState State = AssetState::Fresh;
  std::string assetName;
  bool Released = false;
  Framework::ResAssets::LoadHelper::ResourcePath<T> AssetPath;
  bool _loadAllSubAsset = false;
  std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>> _spritesDict;
  uint32_t refCount = 0;
  std::weak_ptr<AssetBundleInfo> parent;
  RawInfoType RawInfo;

 private:
  static bool Live(const std::shared_ptr<T>& asset) { return asset && !asset->IsDestroyed(); }

};

}  // namespace Halvorn
