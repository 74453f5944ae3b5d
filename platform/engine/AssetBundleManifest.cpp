/*
 * Answers which bundles a bundle needs from one sorted map of direct dependencies, and carries
 * that map to and from JSON. The indirect dependencies are not stored but walked from the map on
 * each call. Reading checks the shape of the whole document before an asset is made, so a bad
 * entry yields an error text and no partial manifest.
 */
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/BoundedJson.h"

#include <deque>
#include <set>

#include <nlohmann/json.hpp>

namespace Engine {

AssetBundleManifest::AssetBundleManifest(DirectMap direct) : direct_(std::move(direct)) {
  name = "AssetBundleManifest";
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  names.reserve(direct_.size());
  for (const auto& [bundle, deps] : direct_) names.push_back(bundle);
  return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
  auto it = direct_.find(bundle);
  return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
  std::vector<std::string> all;
  // Seeding the set with the bundle itself keeps it out of the result and ends cycles: with a: [b,
  // c], b: [c, d], c: [a], asking for a gives b, c, d.
  std::set<std::string> seen{bundle};
  std::deque<std::string> open{bundle};
  while (!open.empty()) {
    auto it = direct_.find(open.front());
    open.pop_front();
    if (it == direct_.end()) continue;
    for (const std::string& dep : it->second) {
      if (!seen.insert(dep).second) continue;
      all.push_back(dep);
      open.push_back(dep);
    }
  }
  return all;
}

std::string AssetBundleManifest::ToJson() const {
  // Starts as an object, not null, so that an empty manifest still passes the check in FromJson.
  nlohmann::json bundles = nlohmann::json::object();
  for (const auto& [bundle, deps] : direct_) bundles[bundle] = deps;
  return nlohmann::json{{"bundles", bundles}}.dump();
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(std::string_view text, std::string& error) {
  auto doc = BoundedJson::Parse(text);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object()) {
    error = "manifest is not an object with \"bundles\"";
    return nullptr;
  }
  DirectMap direct;
  for (const auto& [bundle, deps] : doc["bundles"].items()) {
    if (!deps.is_array()) {
      error = "manifest entry " + bundle + " is not a list";
      return nullptr;
    }
    // Creates the key even for an empty list, so a bundle without dependencies is still listed.
    auto& list = direct[bundle];
    for (const auto& dep : deps) {
      if (!dep.is_string()) {
        error = "manifest entry " + bundle + " lists a dependency that is not a name";
        return nullptr;
      }
      list.push_back(dep.get<std::string>());
    }
  }
  return std::make_shared<AssetBundleManifest>(std::move(direct));
}

}  // namespace Engine
