#pragma once
// A self-contained scene component that opens bundle files asynchronously by path. All requests
// for one path share one load; at most as many loads run at once as the device has processor
// cores, the rest wait in request order. Results go to callbacks, awaitable tasks or a wait
// object for stepped routines. Results are not cached: a path whose load has finished loads anew.
// Independent of ResMgr. Main thread only: the engine completes the opens and the component
// polls them each frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace Halvorn {

using ABLoadCallback = std::function<void(std::shared_ptr<Engine::AssetBundle>)>;

// One shared load.
class LoadInfo {
 public:
  std::string path;  // the key
  uint32_t crc = 0;  // kept for the caller; the engine's containers carry their own checksums
  uint64_t offset = 0;
  std::vector<ABLoadCallback> onLoad;
  std::shared_ptr<Engine::AssetBundleCreateRequest> request;  // none until started
  bool dropped = false;  // set by ClearAll: nothing will come of it

  bool isDone() const { return request && request->isDone(); }
  // Calls every subscriber with the request's bundle (none without a request).
  void NotifyDone();
};

// A stepped routine yields this to wait for a shared load.
class WaitBundleLoad {
 public:
  explicit WaitBundleLoad(std::shared_ptr<LoadInfo> info) : info(std::move(info)) {}

  // True while the load has not started or is not done; false once ClearAll dropped it.
  bool keepWaiting() const { return !info->dropped && !info->isDone(); }
  // The loaded bundle; none while loading, on failure, or after ClearAll dropped the load.
  std::shared_ptr<Engine::AssetBundle> assetBundle() const;

  // Lets a routine `co_yield` the wait object itself.
  operator Engine::WaitUntil() const {
    return Engine::WaitUntil([i = info] { return i->dropped || i->isDone(); });
  }

  std::shared_ptr<LoadInfo> info;
};

class AsyncLoader : public Engine::Component {
 public:
  using BundlePtr = std::shared_ptr<Engine::AssetBundle>;

  AsyncLoader();

  // Completes with the bundle (none when the engine could not open it) once the shared load is
  // done; cancelled by ClearAll.
  Engine::Task<BundlePtr> Load(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
  WaitBundleLoad LoadAsync(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
  // The load of `path` running or waiting, else a new one queued last. A later request for the
  // same path joins the first and its own crc and offset are not used.
  std::shared_ptr<LoadInfo> GetLoadInfo(const std::string& path, uint32_t crc, uint64_t offset);
  // Starts the oldest waiting load; none when nothing waits.
  std::shared_ptr<LoadInfo> StartLoadNext();
  // Drops every load: waiting ones are forgotten, running ones are finished and their bundles
  // unloaded with all their objects, every handed-out task is cancelled. No callback is called.
  void ClearAll();

  size_t LoadingCount() const { return loading.size(); }
  size_t WaitingCount() const { return toLoad.size(); }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<std::shared_ptr<LoadInfo>> loading;
  std::deque<std::shared_ptr<LoadInfo>> toLoad;
  std::map<uint64_t, Engine::TaskCompletionSource<BundlePtr>> tasks;
  int32_t processorCount;
  uint64_t nextTask_ = 0;
};

// Makes the loader known to scenes by name ("Halvorn.AsyncLoader"); it has no Lua surface.
void RegisterAsyncLoader();

}  // namespace Halvorn
