#pragma once
// The app's loader class of the UI package: package urls ("ui://...") show the package item as the
// package does; any other url names a texture of the resource manager, loaded asynchronously and
// shared by every loader that shows the same url through one static cache entry per url with a
// reference count. The entry holds one resource-manager reference on its texture, given back
// when its count falls to 0 or ClearCache runs.
//
// Each loader gives back exactly what it took: its one count on an entry, with its handlers while
// it waits, lives in a Hold that gives both back when it goes (a url change, Dispose, or the
// loader's destruction), so a handler that destroys another loader waiting on the same url never
// reaches it. An entry disposed while its request is still running gives the request's reference
// back when the answer comes (the request takes it only then). Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/ui/EventListener.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/NTexture.h"

namespace Halvorn::UI {

class CustomGLoader : public UIPackage::GLoader {
 public:
  static constexpr const char* TypeName = "Halvorn.UI.CustomGLoader";

  using NTextureLoadBack = std::function<void(std::shared_ptr<UIPackage::NTexture>)>;
  using NTextureLoadBackFailed = std::function<void()>;

  // One cache entry, shared by every loader that shows its url.
  class NTextureLoadInfo : public std::enable_shared_from_this<NTextureLoadInfo> {
   public:
    explicit NTextureLoadInfo(std::string u) : url(std::move(u)) {}
    std::string url;
    uint32_t refCount = 0;
    std::shared_ptr<UIPackage::NTexture> texture;
    bool isLoaded = false;
    bool isDisposed = false;
    bool isLoadError = false;
    // Subscribed handlers by subscription id.
    std::vector<std::pair<uint64_t, NTextureLoadBack>> OnLoad;
    std::vector<std::pair<uint64_t, NTextureLoadBackFailed>> OnFailed;

    // Up to three requests at priority Max; raises OnLoad or OnFailed unless disposed meanwhile.
    Engine::Task<void> BeginLoad();
    // At a count of 0: out of the cache, the texture's reference back, the wrapper disposed.
    void CheckDispose();
    // Each raises the handlers subscribed when it starts that are still subscribed when their turn
    // comes: a handler may take others off (or destroy their owners) on the way.
    void NotifyDone(const std::shared_ptr<UIPackage::NTexture>& texture);
    void NotifyFailed();
    // Either handler may be empty; the subscription stays after the answer, until Unsubscribe
    // takes both off again.
    uint64_t Subscribe(NTextureLoadBack onLoad, NTextureLoadBackFailed onFailed);
    void Unsubscribe(uint64_t subscription);
    bool requesting() const { return requesting_; }

   private:
    bool requesting_ = false;  // a resource request is out
    uint64_t lastSubscription_ = 0;
  };

  CustomGLoader() = default;
  ~CustomGLoader() override;

  UIPackage::EventListener onTextureLoad;
  UIPackage::EventListener onUrlChanged;
  std::shared_ptr<NTextureLoadInfo> loadingTexture;

  static inline std::map<std::string, std::shared_ptr<NTextureLoadInfo>> cached;
  // Kept for Lua; nothing in the framework fills it.
  static inline std::map<std::string, std::vector<std::shared_ptr<CustomGLoader>>> callbacks;

  void SetUrl(const std::string& value) override;
  void LoadFromPackage(const std::string& itemURL) override;
  void LoadExternal() override;
  void FreeExternal(const std::shared_ptr<UIPackage::NTexture>& texture) override;
  void ClearErrorState() override;
  void Dispose() override;

  void onExternalLoadSuccess(std::shared_ptr<UIPackage::NTexture> texture);
  void onExternalLoadFailed();
  void ClearLoadingTexture();
  void FreshLoad();
  // Every entry disposed whatever its count; the cache and callbacks emptied.
  static void ClearCache();

  // Makes this class the UI package's loader class (at start-up and after each restart).
  static void Install();
  // The entry this loader holds a count on (tests, diagnostics).
  std::shared_ptr<NTextureLoadInfo> heldEntry() const { return hold_ ? hold_->entry : nullptr; }

 private:
  // One count on an entry and, while `waiter` waits for it, that loader's handlers on it; both
  // given back when the hold goes (the count only while the entry is not disposed).
  class Hold {
   public:
    Hold(std::shared_ptr<NTextureLoadInfo> entry, CustomGLoader* waiter);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    const std::shared_ptr<NTextureLoadInfo> entry;

   private:
    uint64_t subscription_ = 0;  // 0: no handlers
  };
  // Holds `entry` in place of whatever was held (the new count taken before the old one goes).
  void HoldOn(const std::shared_ptr<NTextureLoadInfo>& entry, bool wait);
  void LetGo();

  std::unique_ptr<Hold> hold_;
  // Entries that failed before they could be cached; ClearCache disposes them too.
  static inline std::vector<std::weak_ptr<NTextureLoadInfo>> uncached_;
};

}  // namespace Halvorn::UI
