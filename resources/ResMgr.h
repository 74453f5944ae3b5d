#pragma once
// The resource manager: one object (Instance) with mostly static state. It holds the file search
// strategy (whether downloaded files in the document folder take precedence over the packaged
// ones), the static readers and writers of single resource files, the Lua source lookup, and the
// bundle side: the path-to-bundle lookup, the cache of bundle records, bundle requests with their
// dependencies, on-demand downloads, the hand-off of download completions to the main thread,
// and the shared load-queue set with its cancellation source. The app component's editor
// switches are read through AppEntry::Current() (none before the app component starts). Main
// thread only, except EnqueueDownloadCompletion.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "core/Log.h"
#include "platform/engine/Cancellation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "resources/AssetBundleInfo.h"
#include "resources/BundleSetting.h"
#include "resources/IFileDownloader.h"
#include "resources/LuaAssetBundleInfo.h"
#include "resources/ResourceQueue.h"

namespace Engine {
class AssetBundle;
class AssetBundleManifest;
class AudioClip;
class DataAsset;
class GameObject;
class GameObjectTemplate;
class Material;
class Sprite;
class TextAsset;
class Texture2D;
}  // namespace Engine

namespace Halvorn {

class ResMgr : public IAssetBundleSource {
 public:
  // The first use also points the queues' log hooks at Log and at LogBundleInfo.
  static ResMgr& Instance();

  // --- File search strategy, versions and resource files ---
  static constexpr const char* StageFileName = "stage";
  static constexpr const char* VersionFileName = "version.txt";
  // Not set by the framework; Lua may read and set it.
  static inline std::map<std::string, std::string> I18nList;

  // Sets KResourceModule::UseDocFiles: document copies win only while their stage equals the
  // package's and their version is strictly newer.
  static void SetFileSearchStrategy();
  // In the editor without simulated hot update: assets and Lua come from the project folders.
  static bool IsReadDirect();
  // In the editor with EditorLoadBundle off: bundle-name maps are not read from the config bundle.
  static bool IsReadFromLocal();
  // One file by path relative to the package root / document folder; none when it is nowhere.
  static std::optional<std::string> LoadFileBytes(const std::string& relPath, bool containDocFiles);
  // The packaged copy; raises when it is missing.
  static std::string LoadInAppFileBytes(const std::string& relPath);
  static std::string GetLocalVersion();
  static std::string GetPackageVersion();
  static std::string GetLocalStage();
  static std::string GetPackageStage();
  // Part by part over the first three "."-separated integers (missing parts count 0). A text
  // that does not parse is never newer (warning).
  static bool IsBiggerThan(const std::string& self, const std::string& other);
  static std::string LoadAndUnzipFile(const std::string& relpath);
  static std::string LoadAndUnzipInAppFile(const std::string& relpath);
  // Packaged file -> document folder. A path that would leave the document folder is refused
  // with an error log and nothing is written; whether it was written.
  static bool CopyFile(const std::string& relPath);
  static bool WriteDocFile(const std::string& relPath, std::string_view content);
  void SetLanguage(const std::string&) {}
  void ChangeLanguage(const std::string&) {}

  // --- Lua sources ---
  // Lua sees this as LUA_VERSION (a macro of the Lua headers in C++).
  static constexpr const char* LuaVersionDir = "v2";
  static constexpr const char* PlainLuaStreamingDir = "LuaPlain";
  static inline bool _IsForceReadLuaDirect = false;

  // The bytes of a Lua source ("name.lua", lower case); `relPath` becomes the file actually read.
  static std::optional<std::string> GetLuaFile(std::string& relPath);
  // Whether a module (name without ".lua") can be found.
  static bool LuaFileExist(const std::string& relPath);
  static bool IsForceReadLuaDirect() { return _IsForceReadLuaDirect; }
  static bool IsPlainLuaDebugEnabled();
  static bool TryGetPlainLuaPath(const std::string& relPath, std::string& plainPath);
  static bool TryGetPlainLuaDocumentPath(const std::string& relPath, std::string& plainPath);
  static bool PlainLuaDocumentFileExists(const std::string& relPath);
  static bool PlainLuaFileExists(const std::string& relPath);
  static std::optional<std::string> GetPlainLuaFile(std::string& relPath);
  // Development lookup of loose Lua files under toCacheDirs (folder -> file pattern), keyed by
  // their dotted path + ".lua"; nothing in the framework calls it.
  static std::optional<std::string> getCachedFiles(std::string& relPath);
  static inline std::map<std::string, std::string> toCacheDirs = {{"Product/LuaBinding/", "*.lua"}};
  static inline std::optional<std::map<std::string, std::string>> cachedLuaFiles;
  // Lua group bundles opened so far, by bundle name; emptied by the resource reset.
  static inline std::map<std::string, LuaAssetBundleInfo> luaBundleInfoCaches;
  // The packaged stage names a production stage.
  static bool IsProductionStage();
  // The plain and development Lua folders run unchecked code: only in debug builds or outside
  // production stages.
  static bool DevelopmentSourcesAllowed();
  // Unloads the open Lua group bundles and forgets them.
  static void ClearLuaBundles();

  // --- Configuration bundle ---
  // The bundle "confs" with the bundle-name maps, loaded on first access (none when it cannot be;
  // the next access tries again).
  static std::shared_ptr<Engine::AssetBundle> ConfBundle();
  // Unloads the configuration bundle and drops the cached maps, so the next lookup reads them anew.
  static void ClearBundleConf();

  // --- Bundle records, requests, dependencies and downloads ---
  using IResourceQueue = Framework::ResAssets::LoadHelper::IResourceQueue;
  using BundleNameTuple = std::pair<std::optional<std::string>, std::optional<std::string>>;

  // The bundle and queue trace, written at Info only while DoLogInfo is on (it is off).
  static inline bool DoLogInfo = false;
  template <class... A>
  static void LogBundleInfo(std::string_view log, const A&... args) {
    if (DoLogInfo) Log::Info(log, args...);
  }

  // The records by bundle name.
  static inline std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> bundleInfoCaches;
  // The cancellation source of every load; CancelLoadTask replaces it.
  static inline Engine::CancellationTokenSource cancelCts;
  static constexpr int MaxDownloadCompletionsPerFrame = 2;

  // What the on-demand download item needs of the hot-update side, which sits above the
  // resources and installs it at start-up: the dynamic file version list's lookups (none while
  // there is no list or it lacks the file) and a new single-file downloader.
  struct DynamicFileSource {
    std::function<std::optional<std::string>(const std::string& fileName)> GetFilePath;
    std::function<std::optional<std::string>(const std::string& fileName)> GetFileMd5;
    std::function<std::optional<int64_t>(const std::string& fileName)> GetFileSize;
    std::function<std::unique_ptr<FileDownloader::IFileDownloader>()> CreateDownloader;
  };
  static inline DynamicFileSource DynamicFiles;

  // The lower-cased path, or its nearest mapped parent folder, looked up in the bundle-name map
  // (isDep false: (bundle name, matched key)) or, for a bundle name, in the reverse map (isDep
  // true: (bundle name, its asset path or folder)). (none, none) when nothing matches.
  BundleNameTuple GetBundleNameTuple(const std::string& path, bool isDep);
  // The record of the path's bundle, made and cached unless `disableCreate`; none when the path
  // maps to no bundle.
  std::shared_ptr<AssetBundleInfo> GetAssetBundleInfo(const std::string& assetPath, bool disableCreate, bool isDep);
  // One reference taken, the bundle loaded within the call; the record whatever the outcome
  // (callers test Loaded), none when the path maps to no bundle.
  std::shared_ptr<AssetBundleInfo> LoadBundle(const std::string& bundleOrAssetPath, bool loadAllAssets,
                                              LoadQueuePriority priority);
  Engine::Task<std::shared_ptr<AssetBundleInfo>> LoadBundleAsync(const std::string& bundleOrAssetPath,
                                                                 bool loadAllAssets, LoadQueuePriority priority);
  // The engine bundle of a path; takes a reference only when it had to load it. With
  // `loadAllAssets` only an existing record is used.
  std::shared_ptr<Engine::AssetBundle> GetAssetBundle(const std::string& bundleOrAssetPath, bool loadAllAssets = false);
  // One reference back, or (Unload) the record dropped from the cache and unloaded. A path
  // without a record does nothing.
  void ReleaseBundle(const std::string& bundlePath, bool Unload);
  // Loads every manifest dependency of the bundle (one dependency reference each, also when the
  // result is false); true when all of them are loaded. Synchronous loads end within the call. A
  // dependency whose own dependency stage is running and that depends back on this bundle (a
  // cycle) gets its reference but is not entered again.
  Engine::Task<bool> LoadBundleDependency(AssetBundleInfo& bundle, bool isAsync, LoadQueuePriority priority) override;
  Engine::Task<bool> LoadBundleDependency(const std::string& bundleName, bool isAsync,
                                          LoadQueuePriority priority) override;
  // One dependency reference back on each manifest dependency that has a record.
  void ReleaseBundleDependency(AssetBundleInfo& bundle) override;
  void ReleaseBundleDependency(const std::string& bundleName) override;
  bool HasBundleDependency(const std::string& bundleName);
  // The device path of a bundle file: none (logged) when it is neither packaged nor downloaded.
  static std::optional<std::string> GetBundleDevicePath(const std::string& bundlePath, const std::string& dirName,
                                                        bool isReadDirect, bool useStreaming);
  // Downloads one on-demand file (a path below the bundle folder) into the document folder.
  Engine::Task<bool> DownloadDynamicFile(const std::string& filePath, LoadQueuePriority priority);
  // The download stage of the bundle of an asset path, or (FromPath) of a bundle name.
  Engine::Task<bool> DownloadBundleAsync(const std::string& bundleOrAssetPath, LoadQueuePriority priority);
  Engine::Task<bool> DownloadBundleFromPathAsync(const std::string& bundleOrAssetPath, LoadQueuePriority priority);
  // Any thread: posts an action for the main thread (an empty one is ignored).
  static void EnqueueDownloadCompletion(std::function<void()> runOnMainThread);
  // Main thread, once a frame: runs at most MaxDownloadCompletionsPerFrame posted actions; one
  // that fails is logged and counts.
  static void ProcessDownloadCompletions();
  // Posted actions not run yet; any thread.
  static size_t PendingDownloadCompletions();
  // The load-queue set, made on first use with the cancellation source current then.
  static IResourceQueue& ResQueue();
  // Cancels every load in flight and puts a new cancellation source in place.
  static void CancelLoadTask();
  // The manifest asset of the platform bundle, loaded on first access (none while it cannot be).
  static std::shared_ptr<Engine::AssetBundleManifest> BundleManifest();

  // --- Asset handles and typed asset requests ---
  // A registry of asset handles: name (exact, case-sensitive) -> the handle, an AssetInfo<T>.
  using AssetRegistry = std::unordered_map<std::string, std::shared_ptr<ICachedAsset>>;
  // The registry of the handles of asset type T, made empty on first use.
  template <class T>
  struct SAssetDict {
    static AssetRegistry& Loaded() {
      static AssetRegistry& registry = Registry(typeid(T));
      return registry;
    }
  };
  static AssetRegistry& Registry(std::type_index type);
  template <class T>
  static std::shared_ptr<AssetInfo<T>> GetAssetInfoFromCache(const std::string& name);
  void CommitAddAssetCache(std::type_index type, const std::string& name, std::shared_ptr<ICachedAsset> asset) override;
  void CommitDelAssetCache(std::type_index type, const std::string& name) override;

  // The generic requests (resources/ResMgrAssets.h defines them). Every successful get leaves one
  // reference on the handle and one on the bundle record; the release of the name gives them
  // back. A synchronous get of a "dynamicres/" name is refused (those download on demand).
  // Coroutines take their texts by value: a reference would not outlive the caller's temporary
  // across a suspension.
  template <class T>
  std::shared_ptr<T> GetAsset(const std::string& name, LoadQueuePriority priority, bool loadAllAsset);
  template <class T>
  Engine::Task<std::shared_ptr<T>> GetAssetAsync(std::string name, LoadQueuePriority priority, bool loadAllAsset);
  template <class T>
  void ReleaseAssetByName(const std::string& name, uint32_t refCount);

  // The typed requests Lua calls.
  std::shared_ptr<Engine::GameObjectTemplate> GetPrefab(const std::string& name);
  void LoadPrefab(const std::string& name);
  Engine::Task<std::shared_ptr<Engine::GameObjectTemplate>> GetPrefabAsync(const std::string& name,
                                                                            LoadQueuePriority priority);
  void ReleasePrefab(const std::string& name, uint32_t refCount);
  std::shared_ptr<Engine::Sprite> GetSprite(const std::string& name);
  Engine::Task<std::shared_ptr<Engine::Sprite>> GetSpriteAsync(const std::string& name, LoadQueuePriority priority);
  void ReleaseSprite(const std::string& name, uint32_t refCount);
  // A name ending in "_sheet" is a sprite sheet (a sprite handle with its sub-assets); any other
  // a sprite atlas.
  std::shared_ptr<Engine::Sprite> GetAtlasSprite(const std::string& atlasName, const std::string& spriteName);
  Engine::Task<std::shared_ptr<Engine::Sprite>> GetAtlasSpriteAsync(std::string atlasName, std::string spriteName,
                                                                    LoadQueuePriority priority);
  void ReleaseSpriteAtlas(const std::string& atlasName, uint32_t refCount);
  std::shared_ptr<Engine::Material> GetMaterial(const std::string& name);
  Engine::Task<std::shared_ptr<Engine::Material>> GetMaterialAsync(const std::string& name);
  void ReleaseMaterial(const std::string& name, uint32_t refCount);
  std::shared_ptr<Engine::Texture2D> GetTexture(const std::string& textureName);
  Engine::Task<std::shared_ptr<Engine::Texture2D>> GetTexture2DAsync(const std::string& textureName,
                                                                     LoadQueuePriority priority);
  void ReleaseTexture(const std::string& name, uint32_t refCount);
  std::shared_ptr<Engine::TextAsset> GetTextAsset(const std::string& relPath);
  std::optional<std::string> GetText(const std::string& relPath);
  void ReleaseTextAsset(const std::string& name, uint32_t refCount);
  std::shared_ptr<Engine::AudioClip> GetAudioClip(const std::string& relPath);
  std::shared_ptr<Engine::DataAsset> GetScriptableObject(const std::string& name);
  Engine::Task<std::shared_ptr<Engine::DataAsset>> GetScriptableObjectAsync(const std::string& name,
                                                                           LoadQueuePriority priority);
  void ReleaseScriptableObject(const std::string& name, uint32_t refCount);
  // A new instance of the named template, made by the creation queue; the caller destroys it and
  // gives the template back with ReleasePrefab(name, 1).
  Engine::Task<Engine::Ref<Engine::GameObject>> GetGameObjectAsync(std::string name, LoadQueuePriority priority);
  // GetPrefab plus a plain instance of the template (the template references stay taken).
  Engine::Ref<Engine::GameObject> Instantiate(const std::string& name);
  void LoadSpriteAtlas(const std::string&) {}
  void LoadTextureSync(const std::string&, LoadQueuePriority) {}
  // Waits in scaled game time / frames, counted at the frame point, ended with a cancellation
  // error by CancelLoadTask.
  static Engine::Task<void> CancelAbleDelay(int millisecondsDelay);
  static Engine::Task<void> CancelAbleFrameDelay(int frameCount);
  // The Lua stack of the current Lua environment (for error lines); none without one.
  static std::optional<std::string> LuaTraceback();

  // --- Collection, preload and reset ---
  static constexpr size_t MAX_UNLOCK_BUNDLE_NUM = 10;
  // Unloads up to MAX_UNLOCK_BUNDLE_NUM records without references whose deadline has passed
  // (strictly, in scaled frame time).
  void GCBundle();
  // Loads every UI package bundle ("ui/..._fui", references kept until the reset) and the
  // loading-screen atlas bundle with its assets (its reference given back).
  static void PreLoadGameFiles();
  // Resource reset of a soft restart: drops the records, the Lua source bundles and every asset
  // handle, cancels the loads, drops the queue set and the download buffers, unloads every engine
  // bundle and forgets the manifest, the configuration bundle, the rule snapshot and the name maps.
  static void DisposeAll();
  static void DisposeAssets();
  static void ClearAssetCache();
  // The packing rules with their folders relative to the resource folder (a snapshot the reset
  // forgets).
  static const std::vector<BundleSetting>& GetBundleSetting();
  // What the resources need of the hot-update side, which installs them: resetting the
  // downloaded state to the packaged version (the manifest fallback), and emptying the pool of
  // download buffers (the reset). Unset, nothing is done.
  static inline std::function<void()> CleanHotUpdateStatus;
  static inline std::function<void()> ClearDownloadBuffers;

  static void UpdateQueues() { ResQueue().Update(); }
  static void DestroyQueues() { ResQueue().OnDestroy(); }

 private:
  ResMgr();
  static inline std::shared_ptr<Engine::AssetBundle> _ConfBundle;
  static inline std::shared_ptr<Engine::AssetBundleManifest> _assetBundleManifest;
  static inline bool _manifestMissing = false;  // the fallback found none either, until a reset
  static inline std::unique_ptr<IResourceQueue> _ResQueue;
  static inline std::unordered_map<std::type_index, AssetRegistry> registries_;
  static inline std::optional<std::vector<BundleSetting>> bundleSettings;
  static inline std::mutex _downloadCompletionMutex;
  static inline std::deque<std::function<void()>> _downloadCompletionQueue;
};

// Installs ResMgr's Lua surface; once per process.
void RegisterResMgrLua();

}  // namespace Halvorn
