/*
 * Computes bundle names from project paths and strips regular-expression matches from texts.
 * GetBundleName cuts the path as Strategy says, optionally passes the remainder through
 * Util::MD5Path, and puts the rule folder in front. RemoveMatches uses no rule object and keeps
 * its compiled patterns in a static cache.
 */
#include "resources/BundleSetting.h"

// Must stand before the include: it makes the unsuffixed pcre2 names mean the 8-bit library, which
// fits the bytes of std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <unordered_map>

#include "core/Util.h"
#include "resources/BundleConfig.h"

namespace Halvorn {

namespace {

std::string TrimSlashes(const std::string& s, bool front, bool back) {
  size_t b = 0, e = s.size();
  if (front)
    while (b < e && s[b] == '/') ++b;
  if (back)
    while (e > b && s[e - 1] == '/') --e;
  return s.substr(b, e - b);
}

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

std::string PcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace

std::string BundleSetting::GetBundleName(const std::string& path, bool disableMD5) const {
  std::string name = path;
  switch (Strategy) {
    case BundlePackStrategy::LastDir: {
      size_t slash = name.rfind('/');
      // A slash at index 0 is not cut, since that would leave nothing: "/a.txt" stays whole here
      // and becomes "a.txt" at the trim below.
      if (slash != std::string::npos && slash != 0) name = name.substr(0, slash);
      break;
    }
    case BundlePackStrategy::SubDirOrFile: {
      // Dir is cut off by length alone, so the path must already lie under it. With Dir
      // "Assets/ui" and no MD5, "Assets/ui/shop/icons/a.png" leaves "/shop/icons/a.png", is cut to
      // "shop" and gives "Assets/ui/shop"; "Assets/ui/a.png" leaves "/a.png" and gives
      // "Assets/ui/a.png".
      std::string rest = name.size() > Dir.size() ? name.substr(Dir.size()) : std::string();
      if (rest.size() > 1 && rest.find('/', 1) != std::string::npos) {
        std::string trimmed = TrimSlashes(rest, true, false);
        rest = BundleConfig::ToLower(trimmed.substr(0, trimmed.find('/')));
      }
      name = rest;
      break;
    }
    case BundlePackStrategy::SingleFile:
      break;
  }
  name = TrimSlashes(name, true, false);
  // The name is hashed after its leading slashes are gone and before Dir is added, so the folder
  // part stays readable.
  if (UsedMD5Name && !disableMD5) name = Util::MD5Path(name);
  const std::string dir = TrimSlashes(Dir, true, true);
  return dir.empty() ? name : dir + "/" + name;
}

std::optional<std::string> BundleSetting::RemoveMatches(const std::string& text, const std::string& pattern,
                                                        std::string& error) {
  // Main thread only, like the rules themselves.
  static std::unordered_map<std::string, Code> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    Code compiled(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &code,
                                &offset, nullptr));
    // A pattern that fails is not cached, so each later call compiles it again and reports the
    // error again.
    if (!compiled) {
      error = "bad regular expression \"" + pattern + "\" at " + std::to_string(offset) + ": " + PcreMessage(code);
      return std::nullopt;
    }
    it = cache.emplace(pattern, std::move(compiled)).first;
  }
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(it->second.get(), nullptr), &pcre2_match_data_free);
  // Removing matches never lengthens the text.
  std::string out(text.size() + 1, '\0');
  // On input this is the room including the closing zero; on success it becomes the length without
  // it, which the resize below uses.
  PCRE2_SIZE outSize = out.size();
  int rc = pcre2_substitute(it->second.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                            PCRE2_SUBSTITUTE_GLOBAL, match.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(""), 0,
                            reinterpret_cast<PCRE2_UCHAR*>(out.data()), &outSize);
  if (rc < 0) {
    error = "regular expression \"" + pattern + "\" on \"" + text + "\": " + PcreMessage(rc);
    return std::nullopt;
  }
  out.resize(outSize);
  return out;
}

}  // namespace Halvorn
