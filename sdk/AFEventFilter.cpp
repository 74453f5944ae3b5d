/*
 * Builds the JSON attributes of an analytics event by passing one ordered object through a fixed
 * chain of filters. The filter constructors fill their event sets, and the singleton's constructor
 * fixes the order of the chain. Process starts from the caller's parameters, then lets the
 * matching filters add identity values read from InitSdk at that moment, so the same event can
 * gain more members later in a session. NeedProcess asks the same sets without building anything.
 */
#include "sdk/AFEventFilter.h"

#include "core/Redaction.h"
#include "platform/engine/BoundedJson.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

const std::vector<std::string>& AFDefaultEvents::All() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The device and account filters iterate it when constructed, so a name added here
  // reaches them too.
  static const std::vector<std::string> all = {check_update_begin,
                                               check_update_end,
                                               resource_update_begin,
                                               resource_update_30per,
                                               resource_update_60per,
                                               resource_update_90per,
                                               resource_update_end,
                                               login_sdk_begin,
                                               loginfailed,
                                               create_account,
                                               login_sdk_end,
                                               connect_gate_begin,
                                               connect_gate_end,
                                               connect_game_server_begin,
                                               connect_game_server_end,
                                               enter_game_scene,
                                               create_role,
                                               log_guide_over,
                                               network_error_desc,
                                               login_process};
  return all;
}

namespace {

// Registers nineteen of the twenty names. No other filter lists loginfailed either, so NeedProcess
// is false for it.
void AddDefaultEventsButLoginFailed(AFParamFilter& f) {
  for (const auto& e : AFDefaultEvents::All())
    if (e != AFDefaultEvents::loginfailed) f.AddEvent(e);
}

}  // namespace

void AFParamFilter::AddValue(AFJson& obj, const char* member, const std::string& value) {
  // An empty value leaves obj untouched: a member of that name from the caller's parameters
  // survives, where a non-empty value would replace it.
  if (value.empty()) {
    InitSdk::DebugLog(std::string("【AFEventFilter】Invalid ") + member);
    return;
  }
  InitSdk::DebugLog(std::string("【AFEventFilter】add ") + member);
  obj[member] = value;
}

DeviceIdFilter::DeviceIdFilter() { AddDefaultEventsButLoginFailed(*this); }
void DeviceIdFilter::AddParam(AFJson& obj) { AddValue(obj, "device_id", InitSdk::GetDeviceId()); }

AdvertisingIdFilter::AdvertisingIdFilter() {
  for (const char* e :
       {"check_update_begin", "check_update_end", "resource_update_begin", "resource_update_30per",
        "resource_update_60per", "resource_update_90per", "login_sdk_begin", "network_error_desc", "login_process"})
    AddEvent(e);
}
void AdvertisingIdFilter::AddParam(AFJson& obj) { AddValue(obj, "advertising_id", InitSdk::getAdId()); }

AccountIdFilter::AccountIdFilter() { AddDefaultEventsButLoginFailed(*this); }
void AccountIdFilter::AddParam(AFJson& obj) { AddValue(obj, "account_id", InitSdk::getAccountId()); }

RoleIdIdFilter::RoleIdIdFilter() {
  for (const char* e : {"log_guide_over", "network_error_desc", "login_process"}) AddEvent(e);
}
void RoleIdIdFilter::AddParam(AFJson& obj) { AddValue(obj, "role_id", InitSdk::getPlayerId()); }

UserNameFilter::UserNameFilter() { AddEvent(AFDefaultEvents::login_process); }
void UserNameFilter::AddParam(AFJson& obj) { AddValue(obj, "userName", InitSdk::getUserName()); }

ServerIdFilter::ServerIdFilter() { AddEvent(AFDefaultEvents::login_process); }
void ServerIdFilter::AddParam(AFJson& obj) { AddValue(obj, "serverId", InitSdk::getServerId()); }

DeviceOSFilter::DeviceOSFilter() { AddEvent(AFDefaultEvents::login_process); }
void DeviceOSFilter::AddParam(AFJson& obj) { AddValue(obj, "deviceOS", InitSdk::getDeviceOS()); }

AFEventFilter& AFEventFilter::GetInstance() {
  static AFEventFilter instance;
  return instance;
}

// The order here is the order of new members in the output, since ordered_json keeps insertion
// order. For login_process with every value present that is device_id, advertising_id, account_id,
// role_id, userName, serverId, deviceOS. EmptyFilter registers no event and so adds nothing.
AFEventFilter::AFEventFilter() {
  _filters.push_back(std::make_unique<EmptyFilter>());
  _filters.push_back(std::make_unique<DeviceIdFilter>());
  _filters.push_back(std::make_unique<AdvertisingIdFilter>());
  _filters.push_back(std::make_unique<AccountIdFilter>());
  _filters.push_back(std::make_unique<RoleIdIdFilter>());
  _filters.push_back(std::make_unique<UserNameFilter>());
  _filters.push_back(std::make_unique<ServerIdFilter>());
  _filters.push_back(std::make_unique<DeviceOSFilter>());
}

bool AFEventFilter::NeedProcess(const std::string& eventName) {
  for (auto& f : _filters)
    if (f->InFilter(eventName)) return true;
  return false;
}

std::string AFEventFilter::Process(const std::string& eventName, const std::string& extraParams) {
  AFJson obj = AFJson::object();
  // Text without both braces is skipped without a warning. Text such as [{"a":1}] passes this test
  // but is not an object, so it is warned about and the result starts from {}.
  if (!extraParams.empty() && extraParams.find('{') != std::string::npos &&
      extraParams.find('}') != std::string::npos) {
    auto parsed = Engine::BoundedJson::Parse<AFJson>(extraParams);
    if (parsed.is_object())
      obj = std::move(parsed);
    else
      InitSdk::DebugLogWarning("【AFEventFilter】Invalid Parameter：" + Halvorn::Redaction::Text(extraParams));
  }
  // dump throws on strings that are not valid UTF-8. The catch turns that into an empty string,
  // which differs from a success with no members, {}.
  try {
    for (auto& f : _filters) f->ProcessParam(eventName, obj);
    std::string text = obj.dump();
    InitSdk::DebugLog("【AFEventFilter】" + eventName + " " + Halvorn::Redaction::Text(text));
    return text;
  } catch (const std::exception&) {
    InitSdk::DebugLogWarning("【AFEventFilter】Json Format Failed.");
    return {};
  }
}

}  // namespace halvornsdk
