#pragma once
// What of a text may reach a log line or an analytics report: URL query strings and the values
// of credential parameters (token, password, key, secret, sign, session) are replaced, and
// personal values are shortened.
#include <string>
#include <string_view>

namespace halvornsdk {

class SdkRedaction {
 public:
  static constexpr const char* kMask = "***";
  // Whether a parameter name names a credential (case-insensitive substring).
  static bool IsCredentialKey(std::string_view name);
  // The URL with its query string replaced by "***" ("https://h/p?***").
  static std::string Url(const std::string& url);
  // Request parameters as a JSON object or as "a=1&b=2": credential values replaced by "***".
  // Other text is kept when it holds no "=" or ":", else replaced whole.
  static std::string Params(const std::string& params);
  // The first two characters (ASCII only) and the byte length: "ab…(12)".
  static std::string Short(const std::string& value);
};

}  // namespace halvornsdk
