/*
 * Ties the references taken on bundle assets to the events that give them back. AddPackage builds
 * the package from its description and installs a loader that starts LoadResource as a detached
 * coroutine; that one fetches the bundle, then the asset, and hands it to the package. A texture
 * returns its reference through its own release hook, a clip through the handler that Register
 * installs, which finds the handle in Audio2Name. Register therefore has to run before the first
 * clip is destroyed.
 */
#include "ui/FguiLoadHelper.h"

#include "core/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/NAudioClip.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn::UI {

using UIPackage::DestroyMethod;

void FguiLoadHelper::Register() {
  // A second hook would give every clip back twice.
  if (registered_) return;
  registered_ = true;
  // The slot holds a single handler, so the earlier one is captured and called first.
  auto previous = UIPackage::NAudioClip::CustomDestroyMethod;
  UIPackage::NAudioClip::CustomDestroyMethod = [previous](const std::shared_ptr<Engine::AudioClip>& clip) {
    if (previous) previous(clip);
    OnAudioClipDestroy(clip);
  };
}

std::shared_ptr<UIPackage::UIPackage> FguiLoadHelper::AddPackage(const std::string& resBundlePath,
                                                                 const std::string& mainAssetName,
                                                                 const std::string& assetNamePrefix) {
  auto description = ResMgr::Instance().GetAsset<Engine::TextAsset>(mainAssetName, LoadQueuePriority::Max, false);
  if (!description) {
    Log::Error("无法找到对应描述资源{0}", mainAssetName);
    return nullptr;
  }
  auto package = UIPackage::UIPackage::AddPackage(
      description->text(), assetNamePrefix,
      [resBundlePath](const std::string& name, const std::string& extension, const Engine::AssetType& type,
                      UIPackage::PackageItem& item) {
        // The load outlives this call while item is only a reference, so shared owners of the
        // package and the item are looked up and passed on. If either is not found, no load
        // starts.
        auto owner = UIPackage::UIPackage::GetByName(item.ownerName);
        auto shared = owner ? owner->GetItem(item.id) : nullptr;
        if (shared) LoadResource(resBundlePath, name, extension, &type, owner, shared).Forget();
      });
  // The text is needed only while the package is built, so the reference goes back here, whether
  // or not a package came out.
  ResMgr::Instance().ReleaseAssetByName<Engine::TextAsset>(mainAssetName, 1);
  return package;
}

Engine::Task<void> FguiLoadHelper::LoadResource(std::string resBundlePath, std::string name, std::string extension,
                                               const Engine::AssetType* type,
                                               std::shared_ptr<UIPackage::UIPackage> package,
                                               std::shared_ptr<UIPackage::PackageItem> item) {
  // Read before the first co_await, because SetItemAsset below fills item->texture. On a reload
  // the texture already carries the release hook and must not get a second one.
  const bool firstLoad = !item->texture;
  auto record = co_await ResMgr::Instance().LoadBundleAsync(resBundlePath, false, LoadQueuePriority::Max);
  if (!record) {
    Log::Error("无法加载对应资源包{0}", resBundlePath);
    item->loading = false;
    co_return;
  }
  record->Release(false);
  const std::string assetName = name + extension;
  // Removed (or added anew) meanwhile: what arrives now has nobody to give it back.
  auto stillThere = [&] { return UIPackage::UIPackage::GetByName(package->name()) == package; };
  if (type->IsA(Engine::Texture2D::StaticType())) {
    auto handle = GetAssetInfo<Engine::Texture2D>(*record, assetName);
    auto texture = co_await handle->GetAsset(true, true, LoadQueuePriority::Max);
    if (!texture) {
      handle->ReleaseAsset(1);  // the request took a reference even though nothing came
      item->loading = false;
      co_return;
    }
    if (!stillThere()) {
      ResMgr::Instance().ReleaseAssetByName<Engine::Texture2D>(assetName, 1);
      co_return;
    }
    package->SetItemAsset(*item, texture, DestroyMethod::Custom);
    item->texture->atlasName = assetName;
    if (firstLoad)
      item->texture->onRelease.push_back([assetName](UIPackage::NTexture& t) {
        // An unloaded texture has already given its reference back, so a repeated release stops
        // here.
        if (t.unloaded()) return;
        t.Unload();
        ResMgr::Instance().ReleaseAssetByName<Engine::Texture2D>(assetName, 1);
      });
    Log::Debug("{0}{1}增加计数1，现计数{2}", name, extension, handle->refCount);
  } else if (type->IsA(Engine::AudioClip::StaticType())) {
    auto handle = GetAssetInfo<Engine::AudioClip>(*record, assetName);
    auto clip = co_await handle->GetAsset(true, true, LoadQueuePriority::Max);
    if (!clip) {
      handle->ReleaseAsset(1);
      item->loading = false;
      co_return;
    }
    // Entered before the check below, since OnAudioClipDestroy finds the handle only through this
    // map. A clip already listed keeps its first entry.
    Audio2Name.emplace(clip->GetInstanceID(), handle);
    if (!stillThere()) {
      OnAudioClipDestroy(clip);
      co_return;
    }
    package->SetItemAsset(*item, clip, DestroyMethod::Custom);
    Log::Debug("{0}{1}增加计数1，现计数{2}", name, extension, handle->refCount);
  } else {
    // Other asset types are not loaded; only the loading flag is cleared.
    item->loading = false;
  }
}

void FguiLoadHelper::OnAudioClipDestroy(const std::shared_ptr<Engine::AudioClip>& clip) {
  if (!clip) return;
  auto it = Audio2Name.find(clip->GetInstanceID());
  // The handler is also told of clips that did not come through LoadResource; they have no entry
  // and no reference to give back.
  if (it == Audio2Name.end()) return;
  it->second->ReleaseAsset(1);
  Log::Debug("{0}减少计数1，现计数{1}", it->second->assetName, it->second->refCount);
}

}  // namespace Halvorn::UI
