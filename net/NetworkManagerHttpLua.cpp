// Lua surface of NetworkManager's HTTP helpers, DNS cache and ping, added to the class that the
// socket side registers:
//   NetworkManager.Instance:Post(url, form, function(err, text) end)
//   NetworkManager.Instance:Get(url, cb, timeout), :PostJson(url, json, cb, timeout),
//   :PostJsonWithStateCode(url, json, function(err, text, status) end, timeout)
//   NetworkManager.DNSParseAddressAsync(domain, cb), .PingAddressAsync(domain, function(err, ip, ms) end),
//   .SpeedTest(url, function(err, text, ms) end), .GetLocalIPAddress(), .ClearDNSCache(),
//   .GetDNSCacheCount(), .AFTrackRequestError(url, err, status, params); field timeout.
// A callback is required; one whose environment is gone by the time the answer comes is skipped.
#include "net/NetworkManagerHttpLua.h"

#include <stdexcept>

namespace Halvorn {

namespace {

Lua::Function Required(std::optional<Lua::Function> fn, const char* member) {
  if (!fn || fn->IsNil()) throw std::invalid_argument(std::string("NetworkManager.") + member + ": a callback must be given");
  return std::move(*fn);
}

NetworkManager::ErrorTextCallback Two(Lua::Function fn) {
  return [fn = std::move(fn)](const std::string& e, const std::string& t) {
    if (fn.Usable()) fn.Call<void>(e, t);
  };
}

template <class N>
std::function<void(const std::string&, const std::string&, N)> Three(Lua::Function fn) {
  return [fn = std::move(fn)](const std::string& e, const std::string& t, N n) {
    if (fn.Usable()) fn.Call<void>(e, t, n);
  };
}


}  // namespace

void RegisterNetworkManagerHttpLua(Lua::Class<NetworkManager>& cls) {
  using NM = NetworkManager;
  using Fn = std::optional<Lua::Function>;
  cls.Method("Post", [](NM& self, const std::string& url, const std::string& form, Fn cb) {
        self.Post(url, form, Two(Required(std::move(cb), "Post")));
      })
      .Method("Get", [](NM& self, const std::string& url, Fn cb, int32_t timeout) {
        self.Get(url, Two(Required(std::move(cb), "Get")), timeout);
      }, Lua::Defaults(0))
      .Method("PostJson", [](NM& self, const std::string& url, const std::string& json, Fn cb, int32_t timeout) {
        self.PostJson(url, json, Two(Required(std::move(cb), "PostJson")), timeout);
      }, Lua::Defaults(0))
      .Method("PostJsonWithStateCode", [](NM& self, const std::string& url, const std::string& json, Fn cb, int32_t timeout) {
        self.PostJsonWithStateCode(url, json, Three<int64_t>(Required(std::move(cb), "PostJsonWithStateCode")), timeout);
      }, Lua::Defaults(0))
      .StaticMethod("AFTrackRequestError", &NM::AFTrackRequestError)
      .StaticMethod("DNSParseAddressAsync", [](const std::string& domain, Fn cb) {
        NM::DNSParseAddressAsync(domain, Two(Required(std::move(cb), "DNSParseAddressAsync")));
      })
      .StaticMethod("PingAddressAsync", [](const std::string& domain, Fn cb) {
        NM::PingAddressAsync(domain, Three<int32_t>(Required(std::move(cb), "PingAddressAsync")));
      })
      .StaticMethod("SpeedTest", [](std::optional<std::string> url, Fn cb) {
        if (!url || url->empty()) return;
        NM::SpeedTest(*url, Three<int32_t>(Required(std::move(cb), "SpeedTest")));
      })
      .StaticMethod("GetLocalIPAddress", &NM::GetLocalIPAddress)
      .StaticMethod("ClearDNSCache", &NM::ClearDNSCache)
      .StaticMethod("GetDNSCacheCount", &NM::GetDNSCacheCount);
}

}  // namespace Halvorn
