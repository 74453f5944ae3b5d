/*
 * Finds one asset, or one asset with its sub-assets, in a loaded bundle by trying a list of
 * candidate names until one gives a result. Init copies the request and, for a synchronous caller,
 * loads at once; otherwise the load runs in BeginProcess, and Touch can overtake it with a
 * synchronous one. Each path ends in UpdateState, where the first stored value wins, so
 * overlapping loads cannot replace a result.
 */
#include "resources/AssetLoader.h"

#include "platform/engine/AssetBundle.h"
#include "platform/engine/DataAsset.h"
#include "resources/AssetBundleInfo.h"
#include "resources/BundleConfig.h"
#include "resources/BundleQueueItem.h"
#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

namespace {

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A "." in the last segment followed by at least one character.
bool HasExtension(const std::string& path) {
  // Only the last segment counts: "a.b/icon" and "icon." have no extension, "a/icon.png" has one.
  const std::string file = FileName(path);
  const size_t dot = file.rfind('.');
  return dot != std::string::npos && dot + 1 < file.size();
}

std::string TypeName(const Engine::AssetType* type) { return type ? type->Name() : "Object[]"; }

}  // namespace

const std::map<std::string, std::vector<std::string>>& AssetLoader::AssetType2Extensions() {
  return AssetBundleInfo::AssetType2Extensions;
}

void AssetLoader::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
                       LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) {
  SourceInfo = dynamic_cast<const AssetRawInfo&>(source);
  // A null type marks an array request: the bundle is then asked for the base type Engine::Asset,
  // and SearchPaths adds no extensions.
  AssetType = resultType == typeid(AssetArray) ? nullptr : SourceInfo.AssetType();
  _cancelToken = std::move(cancelToken);
  priority_ = priority;
  isAsync_ = isAsync;
  const std::any args = SourceInfo.OtherArgs();
  // The pointer form of any_cast gives null for another type instead of throwing, so
  // LoadAllSubAsset then keeps its value.
  if (const bool* loadAll = std::any_cast<bool>(&args)) LoadAllSubAsset = *loadAll;
  if (!isAsync_) LoadAssetSync();
}

std::vector<std::string> AssetLoader::SearchPaths() const {
  // For a type named Sprite, "UI/Icon" gives the prefix plus "ui/icon.png", "ui/icon.jpg" and
  // "ui/icon", then bare "icon". The last two entries are added for every request, so the list is
  // never empty.
  const std::string name = AssetPathPrefix + BundleConfig::ToLower(SourceInfo.SourcePath());
  std::vector<std::string> paths;
  if (!HasExtension(name) && AssetType) {
    const auto& table = AssetType2Extensions();
    if (auto entry = table.find(AssetType->Name()); entry != table.end()) {
      for (const std::string& extension : entry->second) paths.push_back(name + "." + extension);
    } else if (AssetType->IsSubclassOf(Engine::DataAsset::StaticType())) {
      paths.push_back(name + ".asset");
    }
  }
  paths.push_back(name);
  paths.push_back(FileName(name));
  return paths;
}

bool AssetLoader::Hit(const std::any& result) {
  if (!result.has_value()) return false;
  // An empty array still has a value; without this test the search would stop at the first
  // candidate.
  if (const auto* array = std::any_cast<AssetArray>(&result)) return !array->empty();
  return true;
}

std::any AssetLoader::DoLoadAsset(const std::string& assetPath) {
  auto bundle = SourceInfo.ab();
  if (!bundle) return {};
  if (LoadAllSubAsset) return bundle->LoadAssetWithSubAssets(assetPath, AssetType ? *AssetType : Engine::Asset::StaticType());
  auto asset = bundle->LoadAsset(assetPath, AssetType ? *AssetType : Engine::Asset::StaticType());
  if (!asset) return {};
  // any_cast needs the exact stored type, so both load paths wrap a single asset as
  // shared_ptr<Engine::Object>.
  return std::shared_ptr<Engine::Object>(std::move(asset));
}

// The path is taken by value so that the coroutine frame owns it across the suspension.
Engine::Task<std::any> AssetLoader::DoLoadAssetAsync(std::string assetPath) {
  auto bundle = SourceInfo.ab();
  if (!bundle) co_return std::any{};
  const Engine::AssetType& type = AssetType ? *AssetType : Engine::Asset::StaticType();
  auto request = LoadAllSubAsset ? bundle->LoadAssetWithSubAssetsAsync(assetPath, type)
                                 : bundle->LoadAssetAsync(assetPath, type);
  co_await AwaitOperation(request, _cancelToken);
  if (LoadAllSubAsset) co_return std::any(request->allAssets());
  auto asset = request->asset();
  if (!asset) co_return std::any{};
  co_return std::any(std::shared_ptr<Engine::Object>(std::move(asset)));
}

void AssetLoader::UpdateState(std::any assetObject) {
  // When Touch has already stored an asset, a late asynchronous result is dropped here, and an
  // empty one cannot turn Finished into Error.
  if (AssetObject.has_value()) return;
  state_ = assetObject.has_value() ? QueueItemState::Finished : QueueItemState::Error;
  AssetObject = std::move(assetObject);
}

void AssetLoader::LoadAssetSync() {
  ResMgr::LogBundleInfo("Load Asset sync {0} {1}", SourceInfo.SourcePath(), TypeName(AssetType));
  const auto paths = SearchPaths();
  for (size_t i = 0; i + 1 < paths.size(); ++i) {
    std::any result = DoLoadAsset(paths[i]);
    if (Hit(result)) return UpdateState(std::move(result));
  }
  // The last candidate is stored without Hit, so a total miss still reaches UpdateState and sets
  // the final state.
  UpdateState(DoLoadAsset(paths.back()));
}

Engine::Task<bool> AssetLoader::BeginProcess(Engine::TimeoutController&) {
  // Init or Touch may have finished the load before the queue got here.
  if (state_ == QueueItemState::Finished) co_return true;
  if (!SourceInfo.ab()) {
    state_ = QueueItemState::Error;
    ResMgr::LogBundleInfo("Load asset failed {0}", SourceInfo.SourcePath());
    co_return false;
  }
  state_ = QueueItemState::Processing;
  if (!isAsync_) {
    LoadAssetSync();
    co_return state_ == QueueItemState::Finished;
  }
  const auto paths = SearchPaths();
  for (size_t i = 0; i + 1 < paths.size(); ++i) {
    std::any result = co_await DoLoadAssetAsync(paths[i]);
    if (Hit(result)) {
      UpdateState(std::move(result));
      co_return true;
    }
  }
  UpdateState(co_await DoLoadAssetAsync(paths.back()));
  co_return state_ == QueueItemState::Finished;
}

void AssetLoader::Touch(bool isAsync, LoadQueuePriority) {
  // The later BeginProcess then returns at its first check if this load succeeded.
  if (isAsync_ && !isAsync) LoadAssetSync();
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
