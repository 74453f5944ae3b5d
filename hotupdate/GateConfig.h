#pragma once
// Where the start-up path finds the game gate and the update CDN: the packaged "config.json" (one
// section per build stage, the stage named by the packaged file "stage"), overridden per device by
// HostConfig, with backup gates and CDNs that production stages rotate through after failures.
// Loaded once at the first query and kept for the process, a soft restart included. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Halvorn {

class GateConfig {
 public:
  static constexpr const char* StageFileName = "stage";
  static constexpr const char* countryKey = "__my_country";

  static inline std::string Stage = "Develop";
  static inline std::optional<nlohmann::json> ins;  // the parsed "config.json"
  static inline bool useBackup = false;
  static inline int32_t backupGateIdx = 0;
  static inline int32_t backupCDNIdx = 0;
  static inline std::string backupGate;
  static inline std::optional<std::string> _currentCDN;
  static inline bool EnableBackUp = false;
  static inline std::map<std::string, std::string> overrides_;

  // What the SDK layer above supplies: the device locale's country code, and the server event
  // report ("USE_BACKUP_CDN"). Unset, the country is "" and nothing is reported.
  static inline std::function<std::string()> DeviceCountry;
  static inline std::function<void(const std::string& eventName, const std::string& key, const std::string& value)>
      TrackGameEvent;

  // Loads "stage" and "config.json" from the app package once (while `ins` is absent). A missing
  // or broken "config.json" is an error (std::runtime_error): there is no fallback for it.
  static const nlohmann::json& LoadFromJson();
  // The stage's section of "config.json" (null when it has none), valid until `ins` changes.
  static const nlohmann::json& Config();
  static std::optional<std::string> GetValue(const std::string& key);
  // A value of the stage's configuration set at run time (the host's development addresses); it
  // wins over config.json until the process ends.
  static void SetValue(const std::string& key, const std::string& value) { overrides_[key] = value; }
  static std::optional<std::string> RawGet(const std::string& key);
  static std::string GetStage();
  static std::vector<std::string> Hosts();

  static std::string GateUrl();
  static std::string GateHost();
  static std::string DefaultGateHost();
  static std::string GetBackupHost() { return backupGate; }
  static void UseNextHost() { UseNextHost(false); }
  static void UseNextHost(bool force);
  static void UseNextCDN();
  static std::string HotUpdateUrl();
  static std::optional<std::string> WhiteHotupdateUrl() { return GetValue("WhiteHotupdate"); }

  static bool IsDev();
  static bool IsProduction();
  static bool IsPreRelease();
  static bool IsUseBackup() { return IsProduction() && useBackup; }
  static std::optional<std::string> GetSpecialServerInfo();

  static std::string GetCountry();
  static void SetCountry(const std::string& country);
  // Empties the country the update check received in this run (the stored one stays).
  static void CleanCountryInfo();

  // A backup entry "host:port:x" as a base URL: https on port 443, plain http on any other port
  // in the Develop stage and https everywhere else; "" unless it has exactly three fields.
  static std::string ParseBackupGate(const std::string& entry);
  // The host of an absolute URL ("" when it is none).
  static std::string HostOf(const std::string& url);

  // Forgets the loaded configuration and the rotation state.
  static void ResetForTests();
};

}  // namespace Halvorn
