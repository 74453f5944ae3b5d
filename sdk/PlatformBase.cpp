#include "sdk/PlatformBase.h"

#include "platform/engine/EngineLog.h"

namespace halvornsdk {

void PlatformBase::CallSDK(const std::string& funcName, const std::string& jsonData) {
  if (funcName == "DoLogin" || funcName == "BuglyId")
    DoLogin(jsonData);
  else
    Engine::EngineLog::LogError("找不到方法 " + funcName);
}

}  // namespace halvornsdk
