#pragma once
// A loaded bundle file and its assets, as the engine's bundle interface offers them.
//
// A bundle file may begin with padding: it is opened at a byte offset (derived from its name by
// the caller) and the container (BundleFormat.h) starts there. A file that is missing, damaged or
// truncated yields no bundle and an error on the engine log; nothing is trusted before it is
// checked. Loaded bundles stay loaded until Unload (also when nobody holds the pointer), like the
// engine's; GetAllLoadedAssetBundles lists them.
//
// Assets are addressed by their name in the bundle (lower-case project path, e.g.
// "assets/bundleresources/ui/icons/a.png"), case-insensitively; the file name alone, with or
// without its extension, finds an asset too. A name may hold several objects: a texture cut into
// sprites holds the Texture2D and its Sprites. LoadAsset gives the first object of the name that
// is of the type asked for; loading again gives the same object.
//
// Asynchronous twins finish on a later frame (at the task point of a frame after the one that
// asked), or at once when their result is read or Complete() is called. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/BundleFormat.h"

namespace Engine {

class AssetBundle;

// An operation that finishes on a later frame or when forced.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
 public:
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.f : 0.f; }
  // Runs `callback` once the operation is done; at once when it already is.
  void OnCompleted(std::function<void()> callback);
  // Finishes the operation now.
  void Complete();

 protected:
  AsyncOperation() = default;
  // Queues the finishing for a later frame; called by the factory once the object is shared.
  void Schedule();
  virtual void Execute() = 0;

 private:
  void FinishIfDue();

  bool done_ = false;
  bool running_ = false;
  int64_t startFrame_ = 0;
  std::vector<std::function<void()>> callbacks_;
};

class AssetBundleCreateRequest : public AsyncOperation {
 public:
  // Reading the result finishes the load at once.
  std::shared_ptr<AssetBundle> assetBundle() {
    Complete();
    return bundle_;
  }

 private:
  friend class AssetBundle;
  AssetBundleCreateRequest(std::string path, uint64_t offset) : path_(std::move(path)), offset_(offset) {}
  void Execute() override;

  std::string path_;
  uint64_t offset_;
  std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest : public AsyncOperation {
 public:
  // Reading a result finishes the load at once. `asset` is the first of `allAssets`.
  std::shared_ptr<Asset> asset() {
    Complete();
    return assets_.empty() ? nullptr : assets_.front();
  }
  const std::vector<std::shared_ptr<Asset>>& allAssets() {
    Complete();
    return assets_;
  }

 private:
  friend class AssetBundle;
  enum class Mode { One, WithSubAssets, All };
  AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name, const AssetType& type, Mode mode)
      : bundle_(std::move(bundle)), name_(std::move(name)), type_(type), mode_(mode) {}
  void Execute() override;

  std::shared_ptr<AssetBundle> bundle_;
  std::string name_;
  const AssetType& type_;
  Mode mode_;
  std::vector<std::shared_ptr<Asset>> assets_;
};

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  ~AssetBundle() override;

  // Opens the bundle in `path` whose container begins `offset` bytes in. `path` is a file, or a
  // packaged file in either form of the app package ("jar:file://<package>!/assets/<path>" or
  // "<package>!/assets/<path>"), which the packaged-file resolver turns into its file. None on
  // any failure, with an engine error log.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, uint64_t offset = 0);
  static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path, uint64_t offset = 0);
  // A bundle from bytes that hold the container (no padding). `origin` names it in logs.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, const std::string& origin = "memory");

  // Where the packaged files of the app package lie is the package reader's business (the
  // platform layer installs it at start-up): it maps a packaged-file path to its file, or to
  // none when the path names no packaged file.
  using PackagedFileResolver = std::function<std::optional<std::string>(std::string_view path)>;
  static void SetPackagedFileResolver(PackagedFileResolver resolver);
  // The file a path names: itself, or the packaged file behind a package path; none when a
  // package path cannot be resolved.
  static std::optional<std::string> FileSystemPath(const std::string& path);

  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  // The bundle's own name, as the packer wrote it.
  const std::string& bundleName() const { return bundleName_; }
  bool isUnloaded() const { return IsDestroyed(); }

  std::shared_ptr<Asset> LoadAsset(const std::string& assetName, const AssetType& type = Asset::StaticType());
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& assetName) {
    return std::static_pointer_cast<T>(LoadAsset(assetName, T::StaticType()));
  }
  std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName,
                                                     const AssetType& type = Asset::StaticType());
  // The objects of the name that are of `type`, the main asset first; empty when there are none.
  std::vector<std::shared_ptr<Asset>> LoadAssetWithSubAssets(const std::string& assetName,
                                                             const AssetType& type = Asset::StaticType());
  std::shared_ptr<AssetBundleRequest> LoadAssetWithSubAssetsAsync(const std::string& assetName,
                                                                  const AssetType& type = Asset::StaticType());
  // Every object of the bundle that is of `type`, in table order; damaged entries are skipped
  // (each logs its error).
  std::vector<std::shared_ptr<Asset>> LoadAllAssets(const AssetType& type = Asset::StaticType());
  std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(const AssetType& type = Asset::StaticType());

  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(const std::string& assetName) const;

  // Unloads the bundle: with `unloadAllLoadedObjects` every object loaded from it is destroyed
  // too; without, loaded objects stay usable. Pending requests on it finish first. Afterwards the
  // bundle is destroyed (Refs test false) and loads from it yield nothing.
  void Unload(bool unloadAllLoadedObjects);

 private:
  struct Slot {
    bool loaded = false;
    bool decoding = false;
    std::vector<std::shared_ptr<Asset>> objects;  // what loads return: main asset first
    std::vector<std::shared_ptr<Asset>> owned;    // parts destroyed with them (atlas pages)
  };

  AssetBundle(BundleFormat::Index index, std::vector<std::string> blobs, std::string origin);
  // A bundle of the entries in `index` whose bytes are `blobs` (one an entry).
  static std::shared_ptr<AssetBundle> Open(BundleFormat::Index index, std::vector<std::string> blobs,
                                           const std::string& origin);
  // Entries a name finds, best match first.
  std::vector<size_t> Find(const std::string& assetName) const;
  // The objects of entry i, decoding it on first use; empty after a logged failure.
  const std::vector<std::shared_ptr<Asset>>& Objects(size_t i);
  bool Decode(size_t i, Slot& slot, std::string& error);
  bool CheckLoaded(const char* call) const;
  void TrackRequest(const std::shared_ptr<AssetBundleRequest>& request);

  std::vector<std::string> blobs_;  // each entry's meta and data, until it is decoded
  std::string origin_;
  std::string bundleName_;
  std::vector<BundleFormat::EntryInfo> entries_;
  std::vector<Slot> slots_;
  std::unordered_map<std::string, size_t> byName_;
  std::unordered_map<std::string, std::vector<size_t>> byFileName_;  // with and without extension
  std::vector<std::weak_ptr<AssetBundleRequest>> pending_;
};

}  // namespace Engine
