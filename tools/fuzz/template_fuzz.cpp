// Fuzzes scene-object templates: the JSON tree read and checked, then instantiated and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto tree = Engine::GameObjectTemplate::FromJson(Fuzz::Text(data, size), error);
  if (!tree) return 0;
  auto object = tree->Instantiate();
  Engine::Object::DestroyImmediate(object);
  return 0;
}
