/*
 * Answers which gate, CDN and server the client should talk to, layering sources over the packaged
 * configuration. Queries that need the configuration go through LoadFromJson, which fills Stage
 * and ins on first use, so Stage is only meaningful after it has run. UseNextHost and UseNextCDN
 * merely move the rotation state, and GateUrl and HotUpdateUrl read it on their next call. A
 * backup chosen by rotation comes first, then a HostConfig entry, then the stage's section, where
 * run-time overrides win over the file.
 */
#include "hotupdate/GateConfig.h"

#include <mutex>
#include <stdexcept>

#include "core/Log.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HostConfig.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/PlayerPrefs.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

// Non-string values come back as their JSON text, so true reads "true" and 5 reads "5"; a missing
// key and a JSON null both read as absent.
std::optional<std::string> TextOf(const nlohmann::json& node, const std::string& key) {
  if (!node.is_object()) return std::nullopt;
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Empty fields are kept: "a::b" gives three parts and an empty text gives one, so the field count
// in ParseBackupGate is exact.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::vector<std::string> Texts(const nlohmann::json& node) {
  std::vector<std::string> out;
  if (!node.is_array()) return out;
  // A non-string entry becomes an empty text instead of being dropped, so list positions and
  // length match the JSON array.
  for (const auto& e : node) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
  return out;
}

// The backup list of the stage, or the host_config one when an entry supplies it.
std::vector<std::string> BackupList(const char* configKey, bool (*tryOverride)(nlohmann::json&)) {
  nlohmann::json list;
  // An override that is supplied wins even when it holds no entries; the stage's list is not
  // consulted then.
  if (tryOverride(list)) return Texts(list);
  const nlohmann::json& config = GateConfig::Config();
  return config.is_object() && config.contains(configKey) ? Texts(config[configKey]) : std::vector<std::string>{};
}

}  // namespace

const nlohmann::json& GateConfig::LoadFromJson() {
  // ins is set only after a successful parse, so a load that threw is tried again by the next
  // query.
  if (!ins) {
    if (KResourceModule::IsStreamingAssetsExists(StageFileName)) {
      const std::string bytes = ResMgr::LoadInAppFileBytes(StageFileName);
      std::string_view text = ValueText::Trim(bytes);
      if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = ValueText::Trim(text.substr(3));  // an editor's byte-order mark
      Stage = std::string(text);
    }
    const std::string text = ResMgr::LoadInAppFileBytes("config.json");
    auto parsed = Engine::BoundedJson::Parse(text);
    if (parsed.is_discarded() || !parsed.is_object())
      throw std::runtime_error("config.json is missing or is not a JSON object");
    ins = std::move(parsed);
  }
  return *ins;
}

const nlohmann::json& GateConfig::Config() {
  static const nlohmann::json none;
  const auto& doc = LoadFromJson();
  // Stage is read after LoadFromJson has returned, because that call may have just replaced it.
  auto it = doc.find(Stage);
  return it == doc.end() ? none : *it;
}

std::optional<std::string> GateConfig::GetValue(const std::string& key) {
  // An overridden key is answered without loading anything, so it works even where config.json
  // cannot be read.
  if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
  return TextOf(Config(), key);
}

// Looks at the top level of config.json, past both the stage's section and the overrides.
std::optional<std::string> GateConfig::RawGet(const std::string& key) { return TextOf(LoadFromJson(), key); }

std::string GateConfig::GetStage() {
  LoadFromJson();
  return Stage;
}

std::vector<std::string> GateConfig::Hosts() {
  const nlohmann::json& config = Config();
  return config.is_object() && config.contains("BackupGates") ? Texts(config["BackupGates"]) : std::vector<std::string>{};
}

// The port stays in the result even when it is 443. In Develop "h:8080:x" gives http on h:8080, in
// other stages https on h:8080.
std::string GateConfig::ParseBackupGate(const std::string& entry) {
  const auto fields = Split(entry, ':');
  if (fields.size() != 3) return "";
  // Clear HTTP only while developing; a released build reaches every backup gate over TLS.
  const bool secure = fields[1] == "443" || !IsDev();
  return (secure ? "https://" : "http://") + fields[0] + ":" + fields[1];
}

namespace {
std::mutex gateChoiceMutex;
std::string lastGateChoice;

// Every request asks for the gate: a choice is an Info line when it changes, a Debug line after.
void LogGateChoice(const char* what, const std::string& url) {
  // The prefix is part of the compared line, so moving between default and backup gate is logged
  // as a change even if the URL is equal.
  const std::string line = what + url;
  std::lock_guard lock(gateChoiceMutex);
  if (line == lastGateChoice) {
    Log::Debug("{0}", line);
  } else {
    lastGateChoice = line;
    Log::Info("{0}", line);
  }
}
}  // namespace

std::string GateConfig::GateUrl() {
  LoadFromJson();
  // useBackup counts only in production stages, while EnableBackUp, set by a forced UseNextHost,
  // applies in all stages. A malformed backup entry falls through to the normal gate.
  if (IsUseBackup() || EnableBackUp) {
    const std::string url = ParseBackupGate(backupGate);
    if (!url.empty()) {
      LogGateChoice("use backup gate: ", url);
      return url;
    }
  }
  std::string host;
  if (HostConfig::TryGetHost(host)) return host;
  const std::string gate = GetValue("Gate").value_or("");
  LogGateChoice("use default gate: ", gate);
  return gate;
}

std::string GateConfig::HostOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos || scheme == 0) return "";
  size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // User information goes before the port is cut: "u:p@h:80" must become "h:80" and then "h", not
  // "u".
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    return close == std::string::npos ? "" : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

std::string GateConfig::GateHost() { return HostOf(GateUrl()); }

std::string GateConfig::DefaultGateHost() {
  std::string host;
  if (HostConfig::TryGetHost(host)) return HostOf(host);
  return HostOf(GetValue("Gate").value_or(""));
}

void GateConfig::UseNextHost(bool force) {
  // Set before the stage check, so an unforced call also ends an earlier forced backup outside
  // production.
  EnableBackUp = force;
  if (!force && !IsProduction()) return;
  const auto list = BackupList("BackupGates", &HostConfig::TryGetBackupGates);
  const int32_t n = static_cast<int32_t>(list.size());
  if (n > 0) {
    ++backupGateIdx;
    // The extra slot stands for the default gate: with two backups, successive calls choose entry
    // 0, entry 1, the default, then entry 0 again.
    const int32_t i = backupGateIdx % (n + 1);
    if (i > 0) {
      useBackup = true;
      backupGate = list[i - 1];
      return;
    }
  }
  backupGate.clear();
  useBackup = false;
  EnableBackUp = false;
}

void GateConfig::UseNextCDN() {
  if (!IsProduction()) return;
  // Dropping the cached URL is what makes HotUpdateUrl choose again.
  _currentCDN.reset();
  ++backupCDNIdx;
}

std::string GateConfig::HotUpdateUrl() {
  if (_currentCDN) return *_currentCDN;
  if (IsProduction() && backupCDNIdx > 0) {
    const auto list = BackupList("BackupHotupdates", &HostConfig::TryGetBackupCdns);
    if (!list.empty()) {
      // Unlike the gates, this rotation has no default slot: with two entries, indexes 1, 2 and 3
      // give entries 0, 1 and 0.
      const std::string& url = list[(backupCDNIdx - 1) % list.size()];
      if (!url.empty()) {
        _currentCDN = url;
        if (TrackGameEvent) TrackGameEvent("USE_BACKUP_CDN", "CDN", url);
        return url;
      }
    }
  }
  std::string cdn;
  // The choice is cached even when empty, and later changes to HostConfig or the overrides show
  // only after the cache is dropped.
  _currentCDN = HostConfig::TryGetCdn(cdn) ? cdn : GetValue("Hotupdate").value_or("");
  return *_currentCDN;
}

bool GateConfig::IsDev() { return GetStage() == "Develop"; }

// A substring test, so a longer stage name containing "Production" counts too, while IsDev needs
// an exact match.
bool GateConfig::IsProduction() { return GetStage().find("Production") != std::string::npos; }

bool GateConfig::IsPreRelease() {
  return GateHost().find("pre-version") != std::string::npos || GetValue("IsPreRelease") == std::optional<std::string>("true");
}

std::optional<std::string> GateConfig::GetSpecialServerInfo() {
  if (IsUseBackup()) return std::string();
  std::string server;
  if (HostConfig::TryGetServer(server)) return server;
  return std::nullopt;
}

std::string GateConfig::GetCountry() {
  std::string country = Engine::PlayerPrefs::GetString(countryKey);
  if (!country.empty()) return country;
  country = DeviceCountry ? DeviceCountry() : std::string();
  // An empty device answer is stored as well, but reads as not stored, so the next call asks the
  // device again.
  Engine::PlayerPrefs::SetString(countryKey, country);
  return country;
}

void GateConfig::SetCountry(const std::string& country) { Engine::PlayerPrefs::SetString(countryKey, country); }

void GateConfig::CleanCountryInfo() { GameVersion::Country.clear(); }

void GateConfig::ResetForTests() {
  {
    std::lock_guard lock(gateChoiceMutex);
    lastGateChoice.clear();
  }
  Stage = "Develop";
  ins.reset();
  overrides_.clear();
  useBackup = false;
  backupGateIdx = 0;
  backupCDNIdx = 0;
  backupGate.clear();
  _currentCDN.reset();
  EnableBackUp = false;
  HostConfig::hostDatas.clear();
}

}  // namespace Halvorn
