/*
 * Maps stored type names to factories and builds an asset in two stages: a factory makes the empty
 * object, then Create fills in the type name and JSON before FromJson reads the subclass's own
 * members from them.
 */
#include "platform/engine/DataAsset.h"

#include <unordered_map>

namespace Engine {

namespace {
std::unordered_map<std::string, DataAsset::Factory>& Factories() {
  static std::unordered_map<std::string, DataAsset::Factory> factories;
  return factories;
}
}  // namespace

bool DataAsset::FromJson(const nlohmann::json&, std::string&) { return true; }

void DataAsset::RegisterType(const std::string& typeName, Factory factory) {
  // A second registration under the same name replaces the first.
  Factories()[typeName] = std::move(factory);
}

std::shared_ptr<DataAsset> DataAsset::Create(const std::string& typeName, const nlohmann::json& data,
                                             std::string& error) {
  auto it = Factories().find(typeName);
  std::shared_ptr<DataAsset> asset = it != Factories().end() ? it->second() : std::make_shared<DataAsset>();
  if (!asset) {
    error = "data type " + typeName + " made no asset";
    return nullptr;
  }
  asset->typeName_ = typeName;
  asset->data_ = data;
  if (!asset->FromJson(data, error)) return nullptr;
  return asset;
}

}  // namespace Engine
