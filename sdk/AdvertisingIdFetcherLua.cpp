// Lua surface of AdvertisingIdFetcher (halvornsdk.AdvertisingIdFetcher): the one static request.
#include "platform/lua/Class.h"
#include "sdk/AdvertisingIdFetcher.h"

namespace halvornsdk {

void RegisterAdvertisingIdFetcherLua() {
  Lua::Class<AdvertisingIdFetcher>("halvornsdk.AdvertisingIdFetcher")
      .StaticMethod("RequestAdvertisingId", [](std::function<void(const std::string&)> callback) {
        AdvertisingIdFetcher::RequestAdvertisingId(std::move(callback));
      });
}

}  // namespace halvornsdk
