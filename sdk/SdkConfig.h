#pragma once
// The channel's SDK configuration: the packaged file "channel.csc", Base64 text of one JSON
// object of text members. Read once, on the first query, and kept for the app's life. A missing
// file or one that does not decode to a JSON object gives an empty configuration and one error
// line; every value then reads as absent. The content holds keys and is never logged.
// Main thread only.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace halvornsdk {

class SdkConfig {
 public:
  static constexpr const char* configFileName = "channel.csc";

  static const nlohmann::json& LoadFromJson();
  static const nlohmann::json& Config() { return LoadFromJson(); }
  // The member's text; absent when the member is missing or not a text.
  static std::optional<std::string> GetValue(const std::string& key);

  static std::optional<std::string> Channel() { return GetValue("Channel"); }
  static std::optional<std::string> BuglyProductionKey() { return GetValue("BuglyProductionKey"); }
  static std::optional<std::string> BuglyDevelopKey() { return GetValue("BuglyDevelopKey"); }
  static std::optional<std::string> AdNetworkGameId() { return GetValue("AdNetworkGameId"); }
  static std::optional<std::string> GameId() { return GetValue("GameId"); }
  static std::optional<std::string> WebAppId() { return GetValue("WebAppId"); }
  static std::optional<std::string> AIHelpAppKey() { return GetValue("AIHelpAppKey"); }
  static std::optional<std::string> AIHelpPlatformKey() { return GetValue("AIHelpPlatformKey"); }
  static std::optional<std::string> AIHelpDomain() { return GetValue("AIHelpDomain"); }
  static std::optional<std::string> ResourcesMark() { return GetValue("ResourcesMark"); }
  static std::optional<std::string> ConfigMark() { return GetValue("ConfigMark"); }
  static std::optional<std::string> PGSId() { return GetValue("PGSId"); }

  static bool EnablePGS();
  static bool IsTWChannel();
  static bool IsVNChannel();

  // Forgets the parsed file, so the next query reads it again (tests).
  static void ResetForTests() { ins.reset(); }

 private:
  static inline std::optional<nlohmann::json> ins;
};

}  // namespace halvornsdk
