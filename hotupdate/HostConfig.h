#pragma once
// Per-device overrides of the gate configuration: the text asset "SDKConfig/host_config" of the
// resource bundles, a JSON array of entries; the first entry whose package name, device language
// and stage match (empty matches any) replaces the gate, CDN, server or backup lists. Main thread.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Halvorn {

struct HostConfigData {
  HostConfigData() = default;
  explicit HostConfigData(const nlohmann::json& entry);
  // Whether the entry applies to this app, device language and stage.
  bool Check() const;

  std::string Tag;
  std::string PackageName;
  std::string DeviceLangauge;  // spelled as its JSON key
  std::string Stage;
  std::string Host;
  std::string Server;
  std::string Cdn;
  nlohmann::json BackupCdns;
  nlohmann::json BackupGates;
};

class HostConfig {
 public:
  static constexpr const char* ConfigFileName = "SDKConfig/host_config";
  static inline std::vector<HostConfigData> hostDatas;

  // Reads the asset and rebuilds hostDatas; false (error line "Load host_config.json error.")
  // when it is missing, empty or not a JSON array.
  static bool LoadHostConfig();
  static std::optional<HostConfigData> GetHostConfigData();
  static bool TryGetHost(std::string& host);
  static bool TryGetServer(std::string& server);
  static bool TryGetCdn(std::string& cdn);
  static bool TryGetBackupGates(nlohmann::json& list);
  static bool TryGetBackupCdns(nlohmann::json& list);
};

}  // namespace Halvorn
