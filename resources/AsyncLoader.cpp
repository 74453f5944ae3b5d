#include "resources/AsyncLoader.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"

namespace Halvorn {

void LoadInfo::NotifyDone() {
  if (onLoad.empty()) return;
  std::shared_ptr<Engine::AssetBundle> bundle = request ? request->assetBundle() : nullptr;
  // A subscriber may subscribe again; only those present now are called.
  const std::vector<ABLoadCallback> callbacks = onLoad;
  for (const auto& cb : callbacks) cb(bundle);
}

std::shared_ptr<Engine::AssetBundle> WaitBundleLoad::assetBundle() const {
  if (info->dropped || !info->isDone()) return nullptr;
  return info->request->assetBundle();
}

// A device reporting no cores still loads one bundle at a time.
AsyncLoader::AsyncLoader() : processorCount(std::max(1, Engine::SystemInfo::processorCount)) {
  loading.reserve(static_cast<size_t>(processorCount));
}

std::shared_ptr<LoadInfo> AsyncLoader::GetLoadInfo(const std::string& path, uint32_t crc, uint64_t offset) {
  auto same = [&path](const std::shared_ptr<LoadInfo>& i) { return i->path == path; };
  if (auto it = std::find_if(loading.begin(), loading.end(), same); it != loading.end()) return *it;
  if (auto it = std::find_if(toLoad.begin(), toLoad.end(), same); it != toLoad.end()) return *it;
  auto info = std::make_shared<LoadInfo>();
  info->path = path;
  info->crc = crc;
  info->offset = offset;
  toLoad.push_back(info);
  return info;
}

Engine::Task<AsyncLoader::BundlePtr> AsyncLoader::Load(const std::string& path, uint32_t crc, uint64_t offset) {
  Engine::TaskCompletionSource<BundlePtr> source;
  const uint64_t id = nextTask_++;
  GetLoadInfo(path, crc, offset)->onLoad.push_back([this, id, source](BundlePtr bundle) mutable {
    tasks.erase(id);
    source.TrySetResult(std::move(bundle));
  });
  tasks.emplace(id, source);
  return source.Task();
}

WaitBundleLoad AsyncLoader::LoadAsync(const std::string& path, uint32_t crc, uint64_t offset) {
  return WaitBundleLoad(GetLoadInfo(path, crc, offset));
}

std::shared_ptr<LoadInfo> AsyncLoader::StartLoadNext() {
  if (toLoad.empty()) return nullptr;
  auto info = toLoad.front();
  toLoad.pop_front();
  info->request = Engine::AssetBundle::LoadFromFileAsync(info->path, info->offset);
  return info;
}

void AsyncLoader::Update() {
  // Finished loads leave the list before their subscribers run, so a request made from a
  // callback starts a new load instead of joining one that will never notify again.
  std::vector<std::shared_ptr<LoadInfo>> done;
  for (size_t i = loading.size(); i-- > 0;) {
    if (!loading[i]->isDone()) continue;
    done.push_back(loading[i]);
    loading.erase(loading.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (const auto& info : done) info->NotifyDone();
  while (loading.size() < static_cast<size_t>(processorCount)) {
    auto next = StartLoadNext();
    if (!next) break;
    loading.push_back(std::move(next));
  }
}

void AsyncLoader::ClearAll() {
  for (const auto& info : toLoad) info->dropped = true;
  toLoad.clear();
  for (const auto& info : loading) {
    info->dropped = true;
    if (auto bundle = info->request->assetBundle()) bundle->Unload(true);
  }
  loading.clear();
  // Cancelled tasks resume their awaiters at once; they may ask for new loads.
  auto dropped = std::move(tasks);
  tasks.clear();
  for (auto& [id, source] : dropped) source.TrySetCanceled();
}

// Nothing would ever finish the loads of a destroyed loader: drop them like ClearAll.
void AsyncLoader::OnDestroy() { ClearAll(); }

void RegisterAsyncLoader() { Engine::ComponentRegistry::Register<AsyncLoader>("Halvorn.AsyncLoader"); }

}  // namespace Halvorn
