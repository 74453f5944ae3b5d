#include "luaenv/ObjectSizeTest.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {
// Where the allocations are shown to the outside, so the compiler cannot leave them out.
const void* volatile escape = nullptr;
}  // namespace

void ObjectSizeTest::MakeGarbage() {
  auto ints = std::make_unique<int32_t[]>(3072);
  escape = ints.get();
  auto texts = std::make_unique<const std::string*[]>(1024);
  escape = texts.get();
  auto bytes = std::make_unique<uint8_t[]>(16 * 1024 * 1024);
  escape = bytes.get();
  escape = nullptr;
}
