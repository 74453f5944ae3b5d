/*
 * Splits a Lua error text at its first traceback marker, while what() keeps the whole text.
 */
#include "platform/lua/Error.h"

namespace Lua {

Error::Error(const std::string& text) : std::runtime_error(text) {
  const auto at = text.find("stack traceback:");
  if (at == std::string::npos) {
    message_ = text;
    return;
  }
  message_ = text.substr(0, at);
  while (!message_.empty() && message_.back() == '\n') message_.pop_back();
  traceback_ = text.substr(at);
}

}  // namespace Lua
