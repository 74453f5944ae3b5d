#pragma once
// What of a text may reach a log line, an analytics event or a report: the one place that knows
// which names are credentials. A name is a credential when it holds (case-insensitive) one of
// token, password, passwd, key, secret, sign, session, credential, auth, ticket.
// Every form masks JSON members of such names (at any depth), "name=value" pairs of such names
// (between "?", "&", ";" and "#", so queries, forms and URL fragments) and the user information
// of a URL ("scheme://user:pass@host" becomes "scheme://***@host"). Masked values read "***".
#include <string>
#include <string_view>

namespace Halvorn {

class Redaction {
 public:
  static constexpr const char* kMask = "***";
  static bool IsCredentialKey(std::string_view name);
  // JSON (objects and arrays, member order kept), forms, URLs and plain text, credentials masked.
  static std::string Text(const std::string& text);
  // A URL as a report shows it: user information masked, the query and the fragment replaced
  // whole ("https://h/p?***#***").
  static std::string Url(const std::string& url);
  // Request parameters: as Text, except that a text with no "=" but a ":" is replaced whole
  // (it may be a header or a bare "user:pass").
  static std::string Params(const std::string& params);
  // The first two characters (ASCII only) and the byte length: "ab…(12)".
  static std::string Short(const std::string& value);
};

}  // namespace Halvorn
