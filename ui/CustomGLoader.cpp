#include "ui/CustomGLoader.h"

#include <algorithm>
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
  Log::Debug("release NTextureLoadInfo {0}", url);
  if (texture) texture->Dispose();
  isDisposed = true;
}

namespace {
// Calls each handler of `list` whose subscription is still there when its turn comes. The handler
// is copied out first: the call may take it off the list.
template <class Handler, class... A>
void RaiseLive(const std::vector<std::pair<uint64_t, Handler>>& list, const A&... args) {
  std::vector<uint64_t> ids;
  for (const auto& [id, handler] : list) ids.push_back(id);
  for (uint64_t id : ids) {
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s.first == id; });
    if (it == list.end() || !it->second) continue;
    Handler handler = it->second;
    handler(args...);
  }
}
}  // namespace

void CustomGLoader::NTextureLoadInfo::NotifyDone(const std::shared_ptr<NTexture>& tex) {
  auto self = shared_from_this();  // a handler may let go of the last count
  RaiseLive(OnLoad, tex);
}

void CustomGLoader::NTextureLoadInfo::NotifyFailed() {
  auto self = shared_from_this();
  RaiseLive(OnFailed);
}

uint64_t CustomGLoader::NTextureLoadInfo::Subscribe(NTextureLoadBack onLoad, NTextureLoadBackFailed onFailed) {
  const uint64_t id = ++lastSubscription_;
  OnLoad.emplace_back(id, std::move(onLoad));
  OnFailed.emplace_back(id, std::move(onFailed));
  return id;
}

void CustomGLoader::NTextureLoadInfo::Unsubscribe(uint64_t subscription) {
  std::erase_if(OnLoad, [&](const auto& s) { return s.first == subscription; });
  std::erase_if(OnFailed, [&](const auto& s) { return s.first == subscription; });
}

// --- a loader's hold on an entry ---

CustomGLoader::Hold::Hold(std::shared_ptr<NTextureLoadInfo> e, CustomGLoader* waiter) : entry(std::move(e)) {
  ++entry->refCount;
  // The handlers reach the loader by a raw pointer: the loader owns this hold, which takes them
  // off before the loader goes.
  if (waiter)
    subscription_ = entry->Subscribe([waiter](std::shared_ptr<NTexture> t) { waiter->onExternalLoadSuccess(std::move(t)); },
                                     [waiter] { waiter->onExternalLoadFailed(); });
}

CustomGLoader::Hold::~Hold() {
  if (subscription_) entry->Unsubscribe(subscription_);
  if (entry->isDisposed) return;  // ClearCache already gave it back
  if (entry->refCount > 0) --entry->refCount;
  entry->CheckDispose();
}

// --- the loader ---

CustomGLoader::~CustomGLoader() = default;  // the hold gives back what it holds

void CustomGLoader::Install() {
  UIPackage::UIObjectFactory::RegisterType(TypeName, [] { return std::make_shared<CustomGLoader>(); });
  UIPackage::UIObjectFactory::SetLoaderExtension(TypeName);
}

void CustomGLoader::HoldOn(const std::shared_ptr<NTextureLoadInfo>& entry, bool wait) {
  auto previous = std::move(hold_);
  hold_ = std::make_unique<Hold>(entry, wait ? this : nullptr);
  loadingTexture = wait ? entry : nullptr;
  previous.reset();
}

void CustomGLoader::LetGo() {
  loadingTexture.reset();
  auto hold = std::move(hold_);  // hold_ is empty before the count goes down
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
    HoldOn(entry, false);
  } else {
    HoldOn(entry, true);
  }
}

void CustomGLoader::FreshLoad() {
  auto entry = std::make_shared<NTextureLoadInfo>(url());
  HoldOn(entry, true);
  entry->BeginLoad().Forget();
  if (entry->isDisposed) return;
  // A load that failed before its first wait is never cached; this loader still holds it.
  if (!entry->isLoadError) {
    cached[entry->url] = entry;
  } else {
    std::erase_if(uncached_, [](const auto& w) { return w.expired(); });
    uncached_.push_back(entry);
  }
}

void CustomGLoader::FreeExternal(const std::shared_ptr<NTexture>&) {
  if (url().empty()) return;
  LetGo();
}

void CustomGLoader::ClearLoadingTexture() {
  if (loadingTexture) LetGo();
}

void CustomGLoader::ClearErrorState() {
  ClearLoadingTexture();
  GLoader::ClearErrorState();
}

void CustomGLoader::Dispose() {
  if (isDisposed()) return;
  GLoader::Dispose();
  // Content that was a package item frees nothing in the package's disposal: drop any hold here.
  LetGo();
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
