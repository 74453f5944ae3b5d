#pragma once
// JSON nested `depth` levels deep, for tests of readers that must refuse it rather than overflow
// the stack: `open` repeated, then `inner`, then `close` repeated.
#include <string>

namespace Engine::test {

inline std::string NestedJson(size_t depth, const std::string& open = "[", const std::string& close = "]",
                              const std::string& inner = "1") {
  std::string s;
  s.reserve(depth * (open.size() + close.size()) + inner.size());
  for (size_t i = 0; i < depth; ++i) s += open;
  s += inner;
  for (size_t i = 0; i < depth; ++i) s += close;
  return s;
}

}  // namespace Engine::test
