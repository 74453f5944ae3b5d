#pragma once
// The analytics parameter filters: for a fixed set of events, the attribute object sent to the
// analytics service is enriched with the player's identity. Each filter serves a set of event
// names and adds one member. Main thread only.
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace halvornsdk {

using AFJson = nlohmann::ordered_json;

// The default analytics event names.
struct AFDefaultEvents {
  static constexpr const char* check_update_begin = "check_update_begin";
  static constexpr const char* check_update_end = "check_update_end";
  static constexpr const char* resource_update_begin = "resource_update_begin";
  static constexpr const char* resource_update_30per = "resource_update_30per";
  static constexpr const char* resource_update_60per = "resource_update_60per";
  static constexpr const char* resource_update_90per = "resource_update_90per";
  static constexpr const char* resource_update_end = "resource_update_end";
  static constexpr const char* login_sdk_begin = "login_sdk_begin";
  static constexpr const char* loginfailed = "loginfailed";
  static constexpr const char* create_account = "create_account";
  static constexpr const char* login_sdk_end = "login_sdk_end";
  static constexpr const char* connect_gate_begin = "connect_gate_begin";
  static constexpr const char* connect_gate_end = "connect_gate_end";
  static constexpr const char* connect_game_server_begin = "connect_game_server_begin";
  static constexpr const char* connect_game_server_end = "connect_game_server_end";
  static constexpr const char* enter_game_scene = "enter_game_scene";
  static constexpr const char* create_role = "create_role";
  static constexpr const char* log_guide_over = "log_guide_over";
  static constexpr const char* network_error_desc = "network_error_desc";
  static constexpr const char* login_process = "login_process";
  // All twenty, in this order.
  static const std::vector<std::string>& All();
};

class IAFParamFilter {
 public:
  virtual ~IAFParamFilter() = default;
  virtual void ProcessParam(const std::string& eventName, AFJson& obj) = 0;
  virtual bool InFilter(const std::string& eventName) = 0;
};

class AFParamFilter : public IAFParamFilter {
 public:
  void ProcessParam(const std::string& eventName, AFJson& obj) override {
    if (events.count(eventName)) AddParam(obj);
  }
  bool InFilter(const std::string& eventName) override { return events.count(eventName) > 0; }
  virtual void AddParam(AFJson& obj) = 0;
  void AddEvent(const std::string& eventName) { events.insert(eventName); }

 protected:
  // Adds `member` with the value, or warns when the value is empty.
  static void AddValue(AFJson& obj, const char* member, const std::string& value);
  std::set<std::string> events;
};

class EmptyFilter : public AFParamFilter {
 public:
  void AddParam(AFJson&) override {}
};
class DeviceIdFilter : public AFParamFilter {
 public:
  DeviceIdFilter();
  void AddParam(AFJson& obj) override;
};
class AdvertisingIdFilter : public AFParamFilter {
 public:
  AdvertisingIdFilter();
  void AddParam(AFJson& obj) override;
};
class AccountIdFilter : public AFParamFilter {
 public:
  AccountIdFilter();
  void AddParam(AFJson& obj) override;
};
class RoleIdIdFilter : public AFParamFilter {
 public:
  RoleIdIdFilter();
  void AddParam(AFJson& obj) override;
};
class UserNameFilter : public AFParamFilter {
 public:
  UserNameFilter();
  void AddParam(AFJson& obj) override;
};
class ServerIdFilter : public AFParamFilter {
 public:
  ServerIdFilter();
  void AddParam(AFJson& obj) override;
};
class DeviceOSFilter : public AFParamFilter {
 public:
  DeviceOSFilter();
  void AddParam(AFJson& obj) override;
};

class AFEventFilter {
 public:
  static AFEventFilter& GetInstance();
  bool NeedProcess(const std::string& eventName);
  // The attribute object for the event as compact JSON text: the members of extraParams (when it
  // is a JSON object text), then the identity members of the filters that serve the event.
  std::string Process(const std::string& eventName, const std::string& extraParams);

 private:
  AFEventFilter();
  std::vector<std::unique_ptr<IAFParamFilter>> _filters;
};

}  // namespace halvornsdk
