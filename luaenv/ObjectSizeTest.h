#pragma once
// Memory tests from Lua: makes garbage of a known size on request.
#include "platform/engine/Component.h"

class ObjectSizeTest : public Engine::Component {
 public:
  // Allocates and drops 3072 32-bit integers, 1024 text references and 16 MiB of bytes.
  static void MakeGarbage();
};
