/*
 * Masks text before it goes to a log or report, choosing the method by the text's shape. Params
 * tries JSON first and lets MaskCredentials walk the parsed tree, then falls back to splitting
 * "a=1&b=2" pairs; both routes ask IsCredentialKey about each name. Url and Short work alone, and
 * no state is kept.
 */
#include "sdk/SdkRedaction.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/engine/BoundedJson.h"

namespace halvornsdk {

namespace {

// Changes the tree in place. A credential's whole value goes, even an object: {"token":{"a":1}}
// becomes {"token":"***"}.
void MaskCredentials(nlohmann::ordered_json& j) {
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      if (SdkRedaction::IsCredentialKey(k))
        v = SdkRedaction::kMask;
      else
        MaskCredentials(v);
    }
  } else if (j.is_array()) {
    for (auto& v : j) MaskCredentials(v);
  }
}

}  // namespace

bool SdkRedaction::IsCredentialKey(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"token", "password", "key", "secret", "sign", "session"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::string SdkRedaction::Url(const std::string& url) {
  const auto q = url.find('?');
  return q == std::string::npos ? url : url.substr(0, q + 1) + kMask;
}

std::string SdkRedaction::Params(const std::string& params) {
  if (params.empty()) return params;
  // The ordered type keeps the members in their incoming order when they are dumped again.
  auto j = Engine::BoundedJson::Parse<nlohmann::ordered_json>(params);
  // A bare JSON number or string also parses, but is left to the text rules below.
  if (!j.is_discarded() && (j.is_object() || j.is_array())) {
    MaskCredentials(j);
    return j.dump();
  }
  if (params.find('=') == std::string::npos) return params.find(':') == std::string::npos ? params : kMask;
  std::string out;
  size_t start = 0;
  // Running on while start equals the size keeps a trailing '&': "a=1&" gives "a=1", then an empty
  // pair.
  while (start <= params.size()) {
    size_t end = params.find('&', start);
    if (end == std::string::npos) end = params.size();
    const std::string pair = params.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (!out.empty()) out += '&';
    out += eq != std::string::npos && IsCredentialKey(pair.substr(0, eq)) ? pair.substr(0, eq + 1) + kMask : pair;
    start = end + 1;
  }
  return out;
}

std::string SdkRedaction::Short(const std::string& value) {
  // Only ASCII is cut, so a multi-byte character is never split.
  size_t keep = 0;
  while (keep < 2 && keep < value.size() && static_cast<unsigned char>(value[keep]) < 0x80) ++keep;
  return value.substr(0, keep) + "…(" + std::to_string(value.size()) + ")";
}

}  // namespace halvornsdk
