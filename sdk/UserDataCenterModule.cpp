#include "sdk/UserDataCenterModule.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/BoundedJson.h"

namespace halvornsdk {

std::string UserDataCenterModule::Read(const std::string& cached, const char* key,
                                       const std::optional<std::string>& def) {
  if (!cached.empty()) return cached;
  return Halvorn::Util::GetPlayerData(key, def);
}

void UserDataCenterModule::Write(std::string& cached, const char* key, const std::string& value) {
  if (value.empty()) return;
  cached = value;
  Halvorn::Util::SetPlayerData(key, value);
}

void UserDataCenterModule::ResetCachedData() {
  for (auto [field, key] : {std::pair{&_accountId, KeyAccount},
                            {&_userId, KeyUserId},
                            {&_userName, KeyUserName},
                            {&_serverId, KeyServerId},
                            {&_language, KeyLanguage}}) {
    field->clear();
    Halvorn::Util::SetPlayerData(key, "");
  }
}

void UserDataCenterModule::SetExtraParam1(const std::optional<std::string>& param) {
  _loginRawData = param;
  if (!param || param->empty()) return;
  // The answer carries the login token: nothing of it is logged.
  auto answer = Engine::BoundedJson::Parse(*param);
  if (answer.is_discarded() || !answer.is_object()) {
    Halvorn::Log::Warning("UserDataCenter: the login answer is not a JSON object");
    return;
  }
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return;
  auto id = data->find("account_id");
  if (id == data->end() || id->is_null()) return;
  // Only a text or a number is an id: an object, array or boolean is refused and stores nothing.
  if (!id->is_string() && !id->is_number()) {
    Halvorn::Log::Warning("UserDataCenter: the login's account id is neither a text nor a number");
    return;
  }
  // A text id is kept as its text, a number as its digits.
  const std::string account = id->is_string() ? id->get<std::string>() : id->dump();
  const std::string current = GetAccountId();
  if (!current.empty() && current != account) ResetCachedData();
  if (!account.empty()) SetAccountId(account);
}

}  // namespace halvornsdk
