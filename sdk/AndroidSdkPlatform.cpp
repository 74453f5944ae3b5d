/*
 * Looks up the current activity once, at construction, and forwards login JSON unchanged to its
 * doLogin method.
 */
#include "sdk/AndroidSdkPlatform.h"

namespace halvornsdk {

AndroidSdkPlatform::AndroidSdkPlatform()
    : _androidJavaObject(Android::AndroidJavaClass(Android::kPlayerClass).GetStaticObject("currentActivity")) {}

void AndroidSdkPlatform::DoLogin(const std::string& jsonData) { _androidJavaObject.Call("doLogin", {jsonData}); }

}  // namespace halvornsdk
