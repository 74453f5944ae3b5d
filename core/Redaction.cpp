#include "core/Redaction.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/engine/BoundedJson.h"

namespace Halvorn {

namespace {

using Json = nlohmann::ordered_json;

void MaskJson(Json& j) {
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      if (Redaction::IsCredentialKey(k))
        v = Redaction::kMask;
      else
        MaskJson(v);
    }
  } else if (j.is_array()) {
    for (auto& v : j) MaskJson(v);
  }
}

// "scheme://user:pass@host..." -> "scheme://***@host...".
std::string MaskUserInfo(const std::string& text) {
  std::string out;
  size_t from = 0;
  for (size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", from)) {
    const size_t start = scheme + 3;
    const size_t end = text.find_first_of("/?# \t\r\n\"'", start);  // the authority ends there
    const size_t at = text.rfind('@', end);  // the last "@" before it
    out += text.substr(from, start - from);
    if (at != std::string::npos && at >= start) {
      out += Redaction::kMask;
      from = at;
    } else {
      from = start;
    }
  }
  return out + text.substr(from);
}

// Credential values of name=value pairs between "?", "&", ";" and "#".
std::string MaskPairs(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("?&;#", start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    const size_t eq = part.find('=');
    if (eq != std::string::npos && Redaction::IsCredentialKey(part.substr(0, eq)))
      part = part.substr(0, eq + 1) + Redaction::kMask;
    out += part;
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

// A JSON object or array with its credential members masked; nullopt for any other text.
std::optional<std::string> MaskedJson(const std::string& text) {
  auto j = Engine::BoundedJson::Parse<Json>(text);
  if (j.is_discarded() || !(j.is_object() || j.is_array())) return std::nullopt;
  MaskJson(j);
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool Redaction::IsCredentialKey(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"token", "password", "passwd", "key", "secret", "sign", "session", "credential", "auth",
                           "ticket"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::string Redaction::Text(const std::string& text) {
  if (text.empty()) return text;
  if (auto json = MaskedJson(text)) return *json;
  return MaskPairs(MaskUserInfo(text));
}

std::string Redaction::Url(const std::string& url) {
  std::string out = MaskUserInfo(url);
  const size_t q = out.find('?');
  const size_t h = out.find('#');
  if (q != std::string::npos && (h == std::string::npos || q < h))
    return out.substr(0, q + 1) + kMask + (h == std::string::npos ? "" : std::string("#") + kMask);
  if (h != std::string::npos) return out.substr(0, h + 1) + kMask;
  return out;
}

std::string Redaction::Params(const std::string& params) {
  if (params.empty()) return params;
  if (auto json = MaskedJson(params)) return *json;
  if (params.find('=') == std::string::npos && params.find(':') != std::string::npos &&
      params.find("://") == std::string::npos)
    return kMask;
  return MaskPairs(MaskUserInfo(params));
}

std::string Redaction::Short(const std::string& value) {
  // Only ASCII is cut, so a multi-byte character is never split.
  size_t keep = 0;
  while (keep < 2 && keep < value.size() && static_cast<unsigned char>(value[keep]) < 0x80) ++keep;
  return value.substr(0, keep) + "…(" + std::to_string(value.size()) + ")";
}

}  // namespace Halvorn
