// ResMgr's asset side: the handle registries and the typed requests Lua calls.
#include "resources/ResMgrAssets.h"

#include <exception>
#include <stdexcept>

#include "core/LuaHooks.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/State.h"

namespace Halvorn {

namespace {
using Engine::AudioClip;
using Engine::DataAsset;
using Engine::GameObject;
using Engine::GameObjectTemplate;
using Engine::Material;
using Engine::Sprite;
using Engine::SpriteAtlas;
using Engine::TextAsset;
using Engine::Texture2D;
using LQP = LoadQueuePriority;
}  // namespace

// Answers typed asset requests from cached handles, kept in one registry per C++ type, so the same
// name may exist under several types. A get first looks for a handle; on a miss it loads the
// bundle the path maps to and takes a new handle from that bundle's record. Failed requests yield
// null or an empty reference, so callers must test the result. Releases count down the handle or,
// when there is none, the bundle's record. Registry uses operator[], so the first access to a type
// creates its empty registry.
ResMgr::AssetRegistry& ResMgr::Registry(std::type_index type) { return registries_[type]; }

// emplace leaves an existing entry in place and reports false, so a second handle under the same
// type and name ends in the exception while the first stays registered.
void ResMgr::CommitAddAssetCache(std::type_index type, const std::string& name, std::shared_ptr<ICachedAsset> asset) {
  if (!Registry(type).emplace(name, std::move(asset)).second)
    throw std::invalid_argument("an asset handle of this type is already registered: " + name);
}

void ResMgr::CommitDelAssetCache(std::type_index type, const std::string& name) { Registry(type).erase(name); }

// Each registry is swapped with an empty temporary that dies at the end of the statement, so
// handles are destroyed when their registry is already empty. The type keys stay in registries_.
void ResMgr::ClearAssetCache() {
  // Handles may free their records, which free nothing registered: clearing one by one is safe.
  for (auto& [type, registry] : registries_) AssetRegistry().swap(registry);
}

std::optional<std::string> ResMgr::LuaTraceback() {
  try {
    const auto env = LuaHooks::CurrentEnvironment();
    if (!env) return std::nullopt;
    // Level 2 starts the trace at the caller, leaving out this chunk itself. GetAsset turns a
    // missing result into an empty string.
    auto results = env->DoString("return debug.traceback('Lua堆栈:', 2)", "chunk");
    if (results.empty() || !results.front().Is<std::string>()) return std::nullopt;
    return results.front().As<std::string>();
  } catch (const std::exception&) {
    return std::nullopt;  // a disposed environment has no stack to show
  }
}

std::shared_ptr<GameObjectTemplate> ResMgr::GetPrefab(const std::string& name) {
  return GetAsset<GameObjectTemplate>(name, LQP::Normal, false);
}
void ResMgr::LoadPrefab(const std::string& name) { GetPrefab(name); }
// The name may be a temporary: GetAssetAsync takes it by value, so the coroutine keeps its own
// copy across suspensions.
Engine::Task<std::shared_ptr<GameObjectTemplate>> ResMgr::GetPrefabAsync(const std::string& name, LQP priority) {
  return GetAssetAsync<GameObjectTemplate>(name, priority, false);
}
// A refCount of 0 does nothing. With no handle registered, the count goes to the bundle's record,
// which is looked up without being created.
void ResMgr::ReleasePrefab(const std::string& name, uint32_t refCount) {
  ReleaseAssetByName<GameObjectTemplate>(name, refCount);
}

std::shared_ptr<Sprite> ResMgr::GetSprite(const std::string& name) { return GetAsset<Sprite>(name, LQP::Normal, false); }
Engine::Task<std::shared_ptr<Sprite>> ResMgr::GetSpriteAsync(const std::string& name, LQP priority) {
  return GetAssetAsync<Sprite>(name, priority, false);
}
void ResMgr::ReleaseSprite(const std::string& name, uint32_t refCount) { ReleaseAssetByName<Sprite>(name, refCount); }

// The suffix picks the asset type: "icons_sheet" is loaded as a Sprite with loadAllAsset on and
// "sword" is read from its sub-assets, while "icons" is loaded as a SpriteAtlas that is asked for
// "sword".
std::shared_ptr<Sprite> ResMgr::GetAtlasSprite(const std::string& atlasName, const std::string& spriteName) {
  if (atlasName.ends_with("_sheet")) {
    if (!GetAsset<Sprite>(atlasName, LQP::Normal, true)) return nullptr;
    // GetAsset returns only the main sprite, so the handle that knows the sub-assets has to be
    // fetched separately.
    auto sheet = GetAssetInfoFromCache<Sprite>(atlasName);
    return sheet ? sheet->GetSubAsset(spriteName) : nullptr;
  }
  auto atlas = GetAsset<SpriteAtlas>(atlasName, LQP::Normal, false);
  return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

// Both names are taken by value because they are read again after the co_await.
Engine::Task<std::shared_ptr<Sprite>> ResMgr::GetAtlasSpriteAsync(std::string atlasName, std::string spriteName,
                                                                  LQP priority) {
  if (atlasName.ends_with("_sheet")) {
    if (!co_await GetAssetAsync<Sprite>(atlasName, priority, true)) co_return nullptr;
    auto sheet = GetAssetInfoFromCache<Sprite>(atlasName);
    co_return sheet ? sheet->GetSubAsset(spriteName) : nullptr;
  }
  auto atlas = co_await GetAssetAsync<SpriteAtlas>(atlasName, priority, false);
  co_return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

void ResMgr::ReleaseSpriteAtlas(const std::string& atlasName, uint32_t refCount) {
  ReleaseAssetByName<SpriteAtlas>(atlasName, refCount);
}

std::shared_ptr<Material> ResMgr::GetMaterial(const std::string& name) {
  return GetAsset<Material>(name, LQP::Normal, false);
}
Engine::Task<std::shared_ptr<Material>> ResMgr::GetMaterialAsync(const std::string& name) {
  return GetAssetAsync<Material>(name, LQP::Normal, false);
}
void ResMgr::ReleaseMaterial(const std::string& name, uint32_t refCount) {
  ReleaseAssetByName<Material>(name, refCount);
}

std::shared_ptr<Texture2D> ResMgr::GetTexture(const std::string& textureName) {
  return GetAsset<Texture2D>(textureName, LQP::Normal, false);
}
Engine::Task<std::shared_ptr<Texture2D>> ResMgr::GetTexture2DAsync(const std::string& textureName, LQP priority) {
  return GetAssetAsync<Texture2D>(textureName, priority, false);
}
void ResMgr::ReleaseTexture(const std::string& name, uint32_t refCount) {
  ReleaseAssetByName<Texture2D>(name, refCount);
}

std::shared_ptr<TextAsset> ResMgr::GetTextAsset(const std::string& relPath) {
  return GetAsset<TextAsset>(relPath, LQP::Normal, false);
}
// A missing asset gives nullopt, which keeps it apart from an existing asset whose text is empty.
std::optional<std::string> ResMgr::GetText(const std::string& relPath) {
  auto asset = GetTextAsset(relPath);
  if (!asset) return std::nullopt;
  return asset->text();
}
void ResMgr::ReleaseTextAsset(const std::string& name, uint32_t refCount) {
  ReleaseAssetByName<TextAsset>(name, refCount);
}

std::shared_ptr<AudioClip> ResMgr::GetAudioClip(const std::string& relPath) {
  return GetAsset<AudioClip>(relPath, LQP::Normal, false);
}

std::shared_ptr<DataAsset> ResMgr::GetScriptableObject(const std::string& name) {
  return GetAsset<DataAsset>(name, LQP::Normal, false);
}
Engine::Task<std::shared_ptr<DataAsset>> ResMgr::GetScriptableObjectAsync(const std::string& name, LQP priority) {
  return GetAssetAsync<DataAsset>(name, priority, false);
}
void ResMgr::ReleaseScriptableObject(const std::string& name, uint32_t refCount) {
  ReleaseAssetByName<DataAsset>(name, refCount);
}

Engine::Task<Engine::Ref<GameObject>> ResMgr::GetGameObjectAsync(std::string name, LQP priority) {
  if (auto handle = GetAssetInfoFromCache<GameObjectTemplate>(name)) co_return co_await handle->GetGO(true, true, priority);
  auto record = co_await LoadBundleAsync(name, false, priority);
  if (!record || !record->Loaded() || record->BundleReleased) co_return Engine::Ref<GameObject>();
  // Another request may have registered the handle during the wait. Looking again avoids a second
  // one, which CommitAddAssetCache would refuse with an exception.
  auto handle = GetAssetInfoFromCache<GameObjectTemplate>(name);
  if (!handle) handle = record->CreateAssetInfo<GameObjectTemplate>(name, false);
  co_return co_await handle->GetGO(false, true, priority);
}

Engine::Ref<GameObject> ResMgr::Instantiate(const std::string& name) {
  auto prefab = GetPrefab(name);
  if (!prefab) {
    Log::Error("Failed to instantiate prefab '{0}': prefab is null", name);
    return nullptr;
  }
  // An exception from the engine becomes a log entry and a null result, so callers handle it like
  // a missing prefab.
  try {
    return prefab->Instantiate();
  } catch (const std::exception& e) {
    Log::Error("Exception during Instantiate prefab '{0}': {1}", name, e.what());
    return nullptr;
  }
}

// The token belongs to the current source: CancelLoadTask ends delays already running, while those
// started afterwards use the new source.
Engine::Task<void> ResMgr::CancelAbleDelay(int millisecondsDelay) {
  return Engine::Delay(millisecondsDelay, Engine::DelayType::DeltaTime, cancelCts.Token());
}

Engine::Task<void> ResMgr::CancelAbleFrameDelay(int frameCount) {
  return Engine::DelayFrame(frameCount, cancelCts.Token());
}

}  // namespace Halvorn
