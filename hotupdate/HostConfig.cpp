/*
 * Finds the configuration entry that applies to this app, device language and stage, and hands out
 * its overrides one value at a time. Each TryGet call goes through GetHostConfigData, which
 * reloads the asset, rebuilds the shared hostDatas and copies out the first match. Callers need no
 * earlier load, but each query costs a full read and parse.
 */
#include "hotupdate/HostConfig.h"

#include "core/Log.h"
#include "core/Util.h"
#include "hotupdate/GateConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/TextAsset.h"
#include "resources/ResMgr.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn {

namespace {

// A missing or non-string member reads as empty, which Check takes as matching anything and
// TryGetText as no override.
std::string Text(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing member becomes JSON null, which TryGetList turns down because it is not an array.
nlohmann::json Node(const nlohmann::json& entry, const char* key) {
  auto it = entry.find(key);
  return it == entry.end() ? nlohmann::json() : *it;
}

bool Matches(const std::string& wanted, const std::string& actual) { return wanted.empty() || wanted == actual; }

// The matching entry's text member when it is not empty.
bool TryGetText(std::string HostConfigData::*member, const char* what, std::string& out) {
  // Cleared first, so a false result leaves an empty string, not the caller's old value. When the
  // matching entry's member is empty, later matching entries are not tried.
  out.clear();
  auto data = HostConfig::GetHostConfigData();
  if (!data || ((*data).*member).empty()) return false;
  out = (*data).*member;
  Engine::EngineLog::Log(std::string("[HostConfig]use special ") + what + ": " + out);
  return true;
}

bool TryGetList(nlohmann::json HostConfigData::*member, const char* what, nlohmann::json& out) {
  out = nlohmann::json();
  auto data = HostConfig::GetHostConfigData();
  if (!data) return false;
  const nlohmann::json& list = (*data).*member;
  if (!list.is_array() || list.empty()) return false;
  out = list;
  Engine::EngineLog::Log(std::string("[HostConfig]use special ") + what);
  return true;
}

}  // namespace

HostConfigData::HostConfigData(const nlohmann::json& entry)
    : Tag(Text(entry, "tag")),
      PackageName(Text(entry, "packageName")),
      DeviceLangauge(Text(entry, "deviceLangauge")),
      Stage(Text(entry, "stage")),
      Host(Text(entry, "host")),
      Server(Text(entry, "server")),
      Cdn(Text(entry, "cdn")),
      BackupCdns(Node(entry, "backupCdns")),
      BackupGates(Node(entry, "backupGates")) {}

bool HostConfigData::Check() const {
  return Matches(PackageName, Engine::Application::identifier) && Matches(DeviceLangauge, Util::GetLocalLanguage()) &&
         Matches(Stage, GateConfig::GetStage());
}

bool HostConfig::LoadHostConfig() {
  std::shared_ptr<Engine::TextAsset> asset;
  try {
    asset = ResMgr::Instance().GetAsset<Engine::TextAsset>(ConfigFileName, LoadQueuePriority::Normal, false);
  } catch (const std::exception&) {
    // A load that throws counts as a missing asset: parsed stays null and the array test fails.
    asset.reset();
  }
  nlohmann::json parsed;
  if (asset && !asset->text().empty()) parsed = Engine::BoundedJson::Parse(asset->text());
  if (!parsed.is_array()) {
    Log::Error("Load host_config.json error.");
    return false;
  }
  // Cleared only after an array was parsed, so a failed load keeps the previous entries. Elements
  // that are not objects are skipped, and an empty array still succeeds.
  hostDatas.clear();
  for (const auto& entry : parsed)
    if (entry.is_object()) hostDatas.emplace_back(entry);
  return true;
}

std::optional<HostConfigData> HostConfig::GetHostConfigData() {
  if (!LoadHostConfig()) return std::nullopt;
  // File order is priority: an entry with all three conditions empty hides everything after it.
  // The result is a copy, so the next reload cannot invalidate it.
  for (const auto& data : hostDatas)
    if (data.Check()) return data;
  return std::nullopt;
}

bool HostConfig::TryGetHost(std::string& host) { return TryGetText(&HostConfigData::Host, "host", host); }
bool HostConfig::TryGetServer(std::string& server) { return TryGetText(&HostConfigData::Server, "Server", server); }
bool HostConfig::TryGetCdn(std::string& cdn) { return TryGetText(&HostConfigData::Cdn, "Cdn", cdn); }
bool HostConfig::TryGetBackupGates(nlohmann::json& list) {
  return TryGetList(&HostConfigData::BackupGates, "BackupGates", list);
}
bool HostConfig::TryGetBackupCdns(nlohmann::json& list) {
  return TryGetList(&HostConfigData::BackupCdns, "BackupCdns", list);
}

}  // namespace Halvorn
