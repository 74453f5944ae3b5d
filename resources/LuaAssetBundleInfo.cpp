/*
 * Opens one Lua bundle file through the engine and hands out its sources as raw bytes. The
 * constructor keeps the bundle it opens in ab, the one GetLuaFile reads. LoadBundle opens the file
 * again on each call and leaves ab as it is.
 */
#include "resources/LuaAssetBundleInfo.h"

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/TextAsset.h"
#include "resources/BundleConfig.h"
#include "resources/ResMgr.h"

namespace Halvorn {

LuaAssetBundleInfo::LuaAssetBundleInfo(bool /*readDirect*/, bool useStreaming, std::string luaFile)
    : _useStreaming(useStreaming), _isReadDirect(false), path(std::move(luaFile)) {
  // Assigned in the body because Open reads path, and members are initialised in declaration
  // order: ab is declared before path.
  ab = Open();
}

Engine::Task<std::shared_ptr<Engine::AssetBundle>> LuaAssetBundleInfo::LoadBundle(bool, bool, LoadQueuePriority) {
  return Engine::Task<std::shared_ptr<Engine::AssetBundle>>::FromResult(Open());
}

std::shared_ptr<Engine::AssetBundle> LuaAssetBundleInfo::Open() const {
  auto file = ResMgr::GetBundleDevicePath(path, path, _isReadDirect, _useStreaming);
  if (!file) return nullptr;
  auto bundle = Engine::AssetBundle::LoadFromFile(*file, Util::Offset(path));
  if (!bundle) Log::Error("Lua bundle {0} could not be opened from {1}", path, *file);
  return bundle;
}

std::optional<std::string> LuaAssetBundleInfo::GetLuaFile(const std::string& luaPath) const {
  if (!ab) return std::nullopt;
  // Lower-casing comes before the hash, so "Game/Main.lua" and "game/main.lua" name the same
  // asset.
  auto asset = ab->LoadAsset<Engine::TextAsset>(Util::MD5Path(BundleConfig::ToLower(luaPath)));
  if (!asset) return std::nullopt;
  return std::string(asset->bytes());
}

}  // namespace Halvorn
