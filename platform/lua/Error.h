#pragma once
// The one exception type of the binding: a Lua error seen from C++ (message plus the Lua stack
// traceback where it was raised), or a misuse of a reference (wrong type, disposed environment).
#include <stdexcept>
#include <string>

namespace Lua {

class Error : public std::runtime_error {
 public:
  // `text` is the full error text; a "stack traceback:" section in it is split off.
  explicit Error(const std::string& text);

  // The error message without the traceback.
  const std::string& Message() const { return message_; }
  // "stack traceback:\n..." or empty when the error did not come from running Lua code.
  const std::string& Traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace Lua
