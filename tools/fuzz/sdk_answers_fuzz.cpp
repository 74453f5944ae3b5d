// Fuzzes what the native SDK sends back: answers to the SDK listener (status codes, payment
// keys, failure twins, custom events), the model's Lua call and the login answer's account id.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/android/NativeMessage.h"
#include "platform/engine/GameObject.h"
#include "sdk/SDKListener.h"
#include "sdk/SdkModel.h"
#include "tools/fuzz/FuzzApp.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  Fuzz::App::Get().Package("stage", "Develop");
  Engine::GameObject::Create("SDKListener")->AddComponent<halvornsdk::SDKListener>();
  Engine::GameObject::Create("SdkModel")->AddComponent<halvornsdk::SdkModel>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(Fuzz::Text(data, size));
  Android::NativeMessage::Send("SDKListener", "HalvNativeBack", text);
  halvornsdk::SdkModel::SetLoginInfo(text);
  Android::NativeMessage::Send("SdkModel", "JavaCallLua", text);
  return 0;
}
