#pragma once
// The app's loader class of the UI package: package urls ("ui://...") show the package item as the
// package does; any other url names a texture of the resource manager, loaded asynchronously and
// shared by every loader that shows the same url through one static cache entry per url with a
// reference count. The entry holds one resource-manager reference on its texture, given back
// when its count falls to 0 or ClearCache runs.
//
// Each loader gives back exactly what it took: it remembers the entry it holds a count on, so
// clearing the pending wait and freeing the content for one url change count down once, and a
// loader destroyed without Dispose lets go as Dispose does. An entry disposed while its request
// is still running gives the request's reference back when the answer comes (the request takes it
// only then). Main thread only.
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
    // Subscribers by the loader that subscribed them.
    std::vector<std::pair<const CustomGLoader*, NTextureLoadBack>> OnLoad;
    std::vector<std::pair<const CustomGLoader*, NTextureLoadBackFailed>> OnFailed;

    // Up to three requests at priority Max; raises OnLoad or OnFailed unless disposed meanwhile.
    Engine::Task<void> BeginLoad();
    // At a count of 0: out of the cache, the texture's reference back, the wrapper disposed.
    void CheckDispose();
    void NotifyDone(const std::shared_ptr<UIPackage::NTexture>& texture);
    void NotifyFailed();
    void Unsubscribe(const CustomGLoader* loader);
    bool requesting() const { return requesting_; }

   private:
    bool requesting_ = false;  // a resource request is out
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
  const std::shared_ptr<NTextureLoadInfo>& heldEntry() const { return held_; }

 private:
  void Subscribe(NTextureLoadInfo& entry);
  void Take(const std::shared_ptr<NTextureLoadInfo>& entry);
  // Counts down the held entry once, if it is `entry`.
  void LetGo(std::shared_ptr<NTextureLoadInfo> entry);

  std::shared_ptr<NTextureLoadInfo> held_;
  // Entries that failed before they could be cached; ClearCache disposes them too.
  static inline std::vector<std::weak_ptr<NTextureLoadInfo>> uncached_;
};

}  // namespace Halvorn::UI
