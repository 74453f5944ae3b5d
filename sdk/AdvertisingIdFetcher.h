#pragma once
// A second way to the advertising id, beside InitSdk.getAdId: the native SDK's Java fetcher is
// asked, and answers later through a proxy of its callback interface. Nothing in the framework
// calls it; Lua may (halvornsdk.AdvertisingIdFetcher.RequestAdvertisingId(function(id) end)).
// A fetcher that cannot be made or asked is logged and the callback is not called. Main thread.
#include <functional>
#include <string>

namespace halvornsdk {

class AdvertisingIdFetcher {
 public:
  using Callback = std::function<void(const std::string&)>;

  explicit AdvertisingIdFetcher(Callback callback) : callback_(std::move(callback)) {}

  static void RequestAdvertisingId(Callback callback);
  // The fetcher's answer: only the id is passed on.
  void OnAdvertisingIdReceived(const std::string& advertisingId, bool trackingEnabled = false,
                               const std::string& errorMsg = "");

 private:
  Callback callback_;
};

void RegisterAdvertisingIdFetcherLua();

}  // namespace halvornsdk
