/*
 * Asks the native SDK's Java fetcher for the advertising id and hands the answer to a C++
 * callback. The request wraps the callback in a fetcher, the fetcher in a Java proxy, and passes
 * that proxy to Java; the answer travels back the same way through Invoke.
 */
#include "sdk/AdvertisingIdFetcher.h"

#include <memory>

#include "platform/android/JavaBridge.h"
#include "platform/android/ScriptedNativeSdk.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

namespace {

// The SDK's Java callback interface, answered on the fetcher.
class AdvertisingIdPluginCallback : public Android::AndroidJavaProxy {
 public:
  explicit AdvertisingIdPluginCallback(std::shared_ptr<AdvertisingIdFetcher> fetcher)
      : AndroidJavaProxy(Android::ScriptedNativeSdk::kAdIdCallbackInterface), fetcher_(std::move(fetcher)) {}

  Android::JavaValue Invoke(const std::string& method, const Android::JavaArgs& args) override {
    if (method != "onResult" || args.size() != 1)
      throw Android::JavaException("NoSuchMethodError: " + interfaceName() + "." + method);
    // An argument that does not hold a string gives a null pointer here, and the callback then
    // receives an empty id.
    const auto* adid = std::get_if<std::string>(&args[0]);
    fetcher_->OnAdvertisingIdReceived(adid ? *adid : std::string());
    return {};
  }

 private:
  std::shared_ptr<AdvertisingIdFetcher> fetcher_;
};

}  // namespace

void AdvertisingIdFetcher::RequestAdvertisingId(Callback callback) {
  // Shared ownership moves into the proxy, which keeps the callback alive after this function has
  // returned.
  auto fetcher = std::make_shared<AdvertisingIdFetcher>(std::move(callback));
  try {
    auto runtime = Android::JavaRuntime::Current();
    Android::AndroidJavaObject java(Android::ScriptedNativeSdk::kAdIdFetcherClass, {});
    java.Call("requestAdvertisingId",
              {runtime->NewProxy(std::make_shared<AdvertisingIdPluginCallback>(std::move(fetcher)))});
  } catch (const Android::JavaException& e) {
    InitSdk::DebugLogError(std::string("RequestAdvertisingId failed: ") + e.what());
  }
}

void AdvertisingIdFetcher::OnAdvertisingIdReceived(const std::string& advertisingId, bool, const std::string&) {
  // Calling an empty std::function would throw, so a request made without a callback drops its
  // answer.
  if (callback_) callback_(advertisingId);
}

}  // namespace halvornsdk
