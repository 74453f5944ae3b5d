#include "sdk/SdkModel.h"

#include <nlohmann/json.hpp>

#include "luaenv/XLuaEvent.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/EngineLog.h"
#include "sdk/AndroidSdkPlatform.h"

namespace halvornsdk {

void SdkModel::Awake() {
  Instance = this;
  _platformBase = std::make_unique<AndroidSdkPlatform>();
}

void SdkModel::OnDestroy() {
  if (Instance.Get() == this) Instance = nullptr;
}

void SdkModel::CallSDK(const std::optional<std::string>& funcName, const std::optional<std::string>& jsonData) {
  if (!jsonData || jsonData->empty()) {
    Engine::EngineLog::LogError("输入的参数是空");
    return;
  }
  if (_platformBase) _platformBase->CallSDK(funcName.value_or(""), *jsonData);
}

void SdkModel::JavaCallLua(const std::string& jsonStr) {
  // The text is a login answer with its token: only its size is logged.
  Engine::EngineLog::LogDebug("JavaCallLua (" + std::to_string(jsonStr.size()) + " bytes)");
  auto json = Engine::BoundedJson::Parse(jsonStr);
  if (!json.is_object() || !json.contains("luaFun") || !json["luaFun"].is_string()) {
    Engine::EngineLog::LogError("========luaFun id not found =============== (" + std::to_string(jsonStr.size()) +
                                " bytes)");
    return;
  }
  Halvorn::XLuaEvent::CallEvent(json["luaFun"].get<std::string>(), jsonStr);
}

void SdkModel::SetLoginInfo(const std::optional<std::string>& value) {
  if (value) {
    auto json = Engine::BoundedJson::Parse(*value);
    if (json.is_object() && json.contains("data")) {
      const auto& data = json["data"];
      if (data.is_object() && data.contains("account_id")) {
        // Only a text or a number is an id; anything else leaves the account id as it was.
        const auto& id = data["account_id"];
        if (id.is_string() || id.is_number())
          AccountId = id.is_string() ? id.get<std::string>() : id.dump();
        else
          Engine::EngineLog::LogWarning("SdkModel: the login's account id is neither a text nor a number");
      } else {
        AccountId.clear();
      }
    }
  }
  _loginInfo = value;
}

bool SdkModel::OnNativeMessage(const std::string& method, const std::string& message) {
  if (method != "JavaCallLua") return false;
  JavaCallLua(message);
  return true;
}

void SdkModel::ResetForTests() {
  _platformBase.reset();
  Instance = nullptr;
  IsReLogin = false;
  AccountId.clear();
  _loginInfo.reset();
}

}  // namespace halvornsdk
