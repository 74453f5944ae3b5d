#include "sdk/SdkConfig.h"

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/BoundedJson.h"
#include "resources/ResMgr.h"

namespace halvornsdk {

const nlohmann::json& SdkConfig::LoadFromJson() {
  if (ins) return *ins;
  ins = nlohmann::json::object();
  // The reason alone is logged: the text holds the channel's keys.
  try {
    auto parsed = Engine::BoundedJson::Parse(
        Halvorn::Util::FromBase64String(Halvorn::ResMgr::LoadInAppFileBytes(configFileName)));
    if (parsed.is_object())
      ins = std::move(parsed);
    else
      Halvorn::Log::Error("SdkConfig: {0} is not a JSON object", configFileName);
  } catch (const std::exception&) {
    Halvorn::Log::Error("SdkConfig: {0} is missing or not Base64", configFileName);
  }
  return *ins;
}

std::optional<std::string> SdkConfig::GetValue(const std::string& key) {
  const auto& c = LoadFromJson();
  auto it = c.find(key);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool SdkConfig::EnablePGS() {
  auto v = PGSId();
  return v && !v->empty();
}

bool SdkConfig::IsTWChannel() {
  auto v = Channel();
  return v && v->find("tw") != std::string::npos;
}

bool SdkConfig::IsVNChannel() {
  auto v = Channel();
  return v && v->find("vn") != std::string::npos;
}

}  // namespace halvornsdk
