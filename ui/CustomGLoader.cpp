#include "ui/CustomGLoader.h"

#include <exception>

#include "core/Log.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn::UI {

using UIPackage::NTexture;

// --- the cache entry ---

Engine::Task<void> CustomGLoader::NTextureLoadInfo::BeginLoad() {
  auto self = shared_from_this();
  std::shared_ptr<Engine::Texture2D> tex;
  for (int attempts = 3; attempts > 0;) {
    requesting_ = true;
    try {
      tex = co_await ResMgr::Instance().GetAssetAsync<Engine::Texture2D>(url, LoadQueuePriority::Max, false);
    } catch (const std::exception& e) {
      requesting_ = false;
      if (isDisposed) co_return;  // the reset that disposed it ended the request too
      Log::Error("Load asset from GLoader failed {0} {1}", url, std::string(e.what()));
      --attempts;
      continue;
    }
    requesting_ = false;
    if (isDisposed) {
      // Nobody waits any more: the answer's reference goes straight back.
      ResMgr::Instance().ReleaseAssetByName<Engine::Texture2D>(url, 1);
      co_return;
    }
    if (tex) break;
    if (--attempts > 0) ResMgr::Instance().ReleaseAssetByName<Engine::Texture2D>(url, 1);
  }
  if (!tex) {
    isLoadError = true;
    NotifyFailed();
    co_return;
  }
  texture = std::make_shared<NTexture>(tex, UIPackage::DestroyMethod::Custom);
  isLoaded = true;
  NotifyDone(texture);
}

void CustomGLoader::NTextureLoadInfo::CheckDispose() {
  if (refCount != 0 || isDisposed) return;
  if (auto it = cached.find(url); it != cached.end() && it->second.get() == this) cached.erase(it);
  // A request still out gives its reference back when it answers.
  if (!requesting_) ResMgr::Instance().ReleaseAssetByName<Engine::Texture2D>(url, 1);
  Log::Info("release NTextureLoadInfo {0}", url);
  if (texture) texture->Dispose();
  isDisposed = true;
}

void CustomGLoader::NTextureLoadInfo::NotifyDone(const std::shared_ptr<NTexture>& tex) {
  const auto subscribers = OnLoad;  // a handler may subscribe or leave
  for (const auto& [loader, handler] : subscribers)
    if (handler) handler(tex);
}

void CustomGLoader::NTextureLoadInfo::NotifyFailed() {
  const auto subscribers = OnFailed;
  for (const auto& [loader, handler] : subscribers)
    if (handler) handler();
}

void CustomGLoader::NTextureLoadInfo::Unsubscribe(const CustomGLoader* loader) {
  std::erase_if(OnLoad, [&](const auto& s) { return s.first == loader; });
  std::erase_if(OnFailed, [&](const auto& s) { return s.first == loader; });
}

// --- the loader ---

CustomGLoader::~CustomGLoader() {
  // Gone without Dispose: give back what it holds all the same.
  if (loadingTexture) loadingTexture->Unsubscribe(this);
  if (held_) held_->Unsubscribe(this);
  loadingTexture.reset();
  LetGo(held_);
}

void CustomGLoader::Install() {
  UIPackage::UIObjectFactory::RegisterType(TypeName, [] { return std::make_shared<CustomGLoader>(); });
  UIPackage::UIObjectFactory::SetLoaderExtension(TypeName);
}

void CustomGLoader::Subscribe(NTextureLoadInfo& entry) {
  entry.OnLoad.emplace_back(this, [this](std::shared_ptr<NTexture> t) { onExternalLoadSuccess(std::move(t)); });
  entry.OnFailed.emplace_back(this, [this] { onExternalLoadFailed(); });
}

void CustomGLoader::Take(const std::shared_ptr<NTextureLoadInfo>& entry) {
  LetGo(held_);
  ++entry->refCount;
  held_ = entry;
}

void CustomGLoader::LetGo(std::shared_ptr<NTextureLoadInfo> entry) {  // by value: it may be held_ itself
  if (!entry || held_ != entry) return;
  held_.reset();
  if (entry->isDisposed) return;  // ClearCache already gave it back
  if (entry->refCount > 0) --entry->refCount;
  entry->CheckDispose();
}

void CustomGLoader::SetUrl(const std::string& value) {
  if (value == url()) return;
  GLoader::SetUrl(value);
  onUrlChanged.Call();
}

void CustomGLoader::LoadFromPackage(const std::string& itemURL) {
  GLoader::LoadFromPackage(itemURL);
  const auto& item = contentItem();
  if (item && item->type == UIPackage::PackageItemType::Image && texture()) onTextureLoad.Call();
}

void CustomGLoader::LoadExternal() {
  const std::string& u = url();
  if (u.empty() || u == "null") {
    Engine::EngineLog::Log("url is null");
    return;
  }
  ClearLoadingTexture();
  auto it = cached.find(u);
  if (it == cached.end()) {
    FreshLoad();
    return;
  }
  auto entry = it->second;
  if (entry->isLoaded) {
    onExternalLoadSuccess(entry->texture);
    Take(entry);
  } else {
    Subscribe(*entry);
    Take(entry);
    loadingTexture = entry;
  }
}

void CustomGLoader::FreshLoad() {
  auto entry = std::make_shared<NTextureLoadInfo>(url());
  LetGo(held_);
  entry->refCount = 1;
  held_ = entry;
  Subscribe(*entry);
  loadingTexture = entry;
  entry->BeginLoad().Forget();
  // A load that failed before its first wait is never cached; this loader still holds it.
  if (!entry->isLoadError && !entry->isDisposed) {
    cached[entry->url] = entry;
  } else if (!entry->isDisposed) {
    std::erase_if(uncached_, [](const auto& w) { return w.expired(); });
    uncached_.push_back(entry);
  }
}

void CustomGLoader::FreeExternal(const std::shared_ptr<NTexture>&) {
  if (url().empty() || !held_) return;
  auto entry = held_;
  if (!entry->isLoaded) entry->Unsubscribe(this);
  if (loadingTexture == entry) loadingTexture.reset();
  LetGo(entry);
}

void CustomGLoader::ClearLoadingTexture() {
  if (!loadingTexture) return;
  auto entry = std::move(loadingTexture);
  loadingTexture.reset();
  entry->Unsubscribe(this);
  LetGo(entry);
}

void CustomGLoader::ClearErrorState() {
  ClearLoadingTexture();
  GLoader::ClearErrorState();
}

void CustomGLoader::Dispose() {
  if (isDisposed()) return;
  GLoader::Dispose();
  // Content that was a package item frees nothing in the package's disposal: drop any wait here.
  ClearLoadingTexture();
  LetGo(held_);
  onTextureLoad.Clear();
  onUrlChanged.Clear();
}

void CustomGLoader::onExternalLoadSuccess(std::shared_ptr<NTexture> tex) {
  loadingTexture.reset();
  GLoader::onExternalLoadSuccess(std::move(tex));
  onTextureLoad.Call();
}

void CustomGLoader::onExternalLoadFailed() {
  loadingTexture.reset();
  GLoader::onExternalLoadFailed();
}

void CustomGLoader::ClearCache() {
  std::vector<std::shared_ptr<NTextureLoadInfo>> entries;
  for (const auto& [u, entry] : cached) entries.push_back(entry);
  for (const auto& w : uncached_)
    if (auto entry = w.lock()) entries.push_back(entry);
  uncached_.clear();
  for (const auto& entry : entries) {
    entry->refCount = 0;
    entry->CheckDispose();
  }
  cached.clear();
  callbacks.clear();
}

}  // namespace Halvorn::UI
