#pragma once
// One open Lua group bundle ("lgame/" + group): its sources are text assets named by the MD5 path
// of the lower-case source path. Opened synchronously, at its byte offset, when made. A value
// type: the cache in ResMgr holds the copy that counts. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "resources/AssetBundleInfo.h"

namespace Engine {
class AssetBundle;
}

namespace Halvorn {

class LuaAssetBundleInfo : public IAssetBundleInfo {
 public:
  // `readDirect` is not used (the record never reads directly); the bundle opens at once.
  LuaAssetBundleInfo(bool readDirect, bool useStreaming, std::string luaFile);

  bool useStreaming() const override { return _useStreaming; }
  void SetUseStreaming(bool value) override { _useStreaming = value; }
  bool isReadDirect() const override { return _isReadDirect; }
  void SetIsReadDirect(bool value) override { _isReadDirect = value; }
  void UpdatePath() override {}
  // The synchronous open of the bundle's file at Util.Offset(path), whatever the arguments; none
  // when it cannot be found or opened.
  Engine::Task<std::shared_ptr<Engine::AssetBundle>> LoadBundle(bool fromDep, bool isAsync,
                                                                LoadQueuePriority priority) override;
  void UnloadBundle() override {}
  void ResetState() override {}
  // The bytes of the source at luaPath; none when the asset is missing or no bundle is open.
  std::optional<std::string> GetLuaFile(const std::string& luaPath) const;

  bool _useStreaming = false;
  bool _isReadDirect = false;
  std::shared_ptr<Engine::AssetBundle> ab;
  std::string path;

 private:
  std::shared_ptr<Engine::AssetBundle> Open() const;
};

}  // namespace Halvorn
