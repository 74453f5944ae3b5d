#pragma once
// The current player's identity (account id, player id, user name, server id, language), kept in
// memory and mirrored in the player-preference store so the last known values are there in the
// next launch before Lua sets them; and the raw text of the last SDK login answer. Setters ignore
// empty values; only ResetCachedData clears. Main thread only.
#include <optional>
#include <string>

namespace halvornsdk {

class UserDataCenterModule {
 public:
  static constexpr const char* KeyAccount = "UDC_Account";
  static constexpr const char* KeyUserId = "UDC_UserId";
  static constexpr const char* KeyUserName = "UDC_UserName";
  static constexpr const char* KeyServerId = "UDC_ServerId";
  static constexpr const char* KeyLanguage = "UDC_Language";

  void ResetCachedData();
  std::string GetAccountId() const { return Read(_accountId, KeyAccount, std::nullopt); }
  void SetAccountId(const std::string& id) { Write(_accountId, KeyAccount, id); }
  std::string GetUserId() const { return Read(_userId, KeyUserId, std::nullopt); }
  void SetUserId(const std::string& id) { Write(_userId, KeyUserId, id); }
  std::string GetUserName() const { return Read(_userName, KeyUserName, "anonymous"); }
  void SetUserName(const std::string& name) { Write(_userName, KeyUserName, name); }
  std::string GetServerId() const { return Read(_serverId, KeyServerId, std::nullopt); }
  void SetServerId(const std::string& serverId) { Write(_serverId, KeyServerId, serverId); }
  std::string GetLanguage() const { return Read(_language, KeyLanguage, "en"); }
  void SetLanguage(const std::string& lan) { Write(_language, KeyLanguage, lan); }
  // Kept in memory only.
  std::string GetLanguageId() const { return _languageId; }
  void SetLanguageId(const std::string& id) { _languageId = id; }
  // The raw text of the last login answer.
  std::optional<std::string> GetExtraParam1() const { return _loginRawData; }
  // Keeps a login answer; a different account than the stored one forgets the old identity.
  void SetExtraParam1(const std::optional<std::string>& param);
  std::string GetExtraParam2() const { return {}; }
  void SetExtraParam2(const std::string&) {}

 private:
  static std::string Read(const std::string& cached, const char* key, const std::optional<std::string>& def);
  static void Write(std::string& cached, const char* key, const std::string& value);

  std::string _accountId;
  std::string _userId;
  std::string _userName;
  std::string _serverId;
  std::string _languageId = "99";
  std::string _language;
  std::optional<std::string> _loginRawData;
};

}  // namespace halvornsdk
