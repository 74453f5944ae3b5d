#pragma once
// Binds one resource path at a time to a consumer's setter: a new path gives back the previous
// path's reference, shows the default asset, loads the new one asynchronously and hands it over
// only if the path is still bound when the load ends. Every bound path costs one handle and one
// bundle reference (ResMgr's asynchronous get) and unbinding gives exactly one back through the
// release of T, also when its load has not finished or failed.
//
// The setter runs on the main thread: inside the assignment when the asset is already loaded,
// else when the load ends on a later frame. Dispose ends every wait at once (the requests run on
// and their references were given back by the release). Destroying a helper that was not
// disposed gives its reference back and ends its waits without calling the setter any more.
// Neither copyable nor movable: its loads refer to it. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/engine/Cancellation.h"
#include "platform/engine/Task.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

template <class T>
class ResourceLoadHelper {
 public:
  using SetAsset = std::function<void(std::shared_ptr<T>)>;

  // Shows the default asset at once.
  ResourceLoadHelper(SetAsset setAsset, std::shared_ptr<T> defaultAsset)
      : _defaultAsset(std::move(defaultAsset)), _cancel(std::in_place), _setAsset(std::move(setAsset)) {
    Show(_defaultAsset);
  }
  ~ResourceLoadHelper() {
    _setAsset = nullptr;  // the consumer goes with its helper
    Dispose();
  }
  ResourceLoadHelper(const ResourceLoadHelper&) = delete;
  ResourceLoadHelper& operator=(const ResourceLoadHelper&) = delete;

  // The bound path; none or empty means no path.
  const std::optional<std::string>& Asset() const { return _asset; }
  // Binds another path (an equal one changes nothing): releases the bound one, then loads the
  // new one. Raises std::logic_error after Dispose.
  void Asset(std::optional<std::string> value) {
    ThrowIfDisposed();
    if (value == _asset) return;
    ReleaseAsset();
    _asset = std::move(value);
    LoadAsset();
  }

  // Shows the default asset and gives back the bound path's reference; the path becomes empty.
  void ReleaseAsset() {
    if (!Bound()) return;
    Show(_defaultAsset);
    ResMgr::Instance().template ReleaseAssetByName<T>(*_asset, 1);
    _asset = std::string();
  }

  // Starts the load of the bound path and returns at once; without a path it shows the default
  // asset. Raises std::logic_error after Dispose.
  void LoadAsset() {
    ThrowIfDisposed();
    if (!Bound()) {
      Show(_defaultAsset);
      return;
    }
    Load(*_asset).Forget();
  }

  // Releases the bound path, shows none, drops the setter and ends every wait. Idempotent.
  void Dispose() {
    ReleaseAsset();
    if (auto set = std::exchange(_setAsset, nullptr)) set(nullptr);
    if (_cancel) {
      _cancel->Cancel();  // waits end here, inline, on this thread
      _cancel->Dispose();
      _cancel.reset();
    }
    _defaultAsset = nullptr;
  }

 private:
  bool Bound() const { return _asset && !_asset->empty(); }
  void Show(const std::shared_ptr<T>& asset) {
    if (_setAsset) _setAsset(asset);
  }
  void ThrowIfDisposed() const {
    if (!_cancel) throw std::logic_error("ResourceLoadHelper used after Dispose");
  }

  // A cancelled wait ends quietly; any other error reaches whoever forgot the task. Nothing of
  // the helper is touched after a cancelled wait: the helper may be gone by then.
  Engine::Task<void> Load(std::string path) {
    auto request = ResMgr::Instance().template GetAssetAsync<T>(path, LoadQueuePriority::Normal, false);
    std::shared_ptr<T> asset;
    try {
      asset = co_await Engine::AttachExternalCancellation(std::move(request), _cancel->Token());
    } catch (const Engine::OperationCanceledException&) {
      co_return;
    }
    if (_asset != path) co_return;  // superseded: its reference went back with the change
    Show(asset && !asset->IsDestroyed() ? asset : _defaultAsset);
  }

  std::shared_ptr<T> _defaultAsset;
  std::optional<Engine::CancellationTokenSource> _cancel;
  SetAsset _setAsset;
  std::optional<std::string> _asset;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
