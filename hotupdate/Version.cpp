/*
 * Splits dotted version text into three numbers, joins them again, and reads the version file
 * through the file search or from the package. A missing file gives the zero version instead of an
 * error.
 */
#include "hotupdate/Version.h"

#include <charconv>

#include "core/Log.h"
#include "core/ValueText.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

// A field as a number: empty, non-numeric or out-of-range fields are 0.
int32_t Part(std::string_view field) {
  field = ValueText::Trim(field);
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be digits with an optional minus: "7b" stops at the b and gives 0, not 7.
  return ec == std::errc() && ptr == field.data() + field.size() ? value : 0;
}

}  // namespace

Version::Version(const std::optional<std::string>& text) {
  if (!text || text->empty()) return;
  String = std::string(ValueText::Trim(*text));
  int32_t* parts[] = {&Main, &Sub, &Fix};
  size_t start = 0;
  for (int32_t* part : parts) {
    const size_t dot = text->find('.', start);
    *part = Part(std::string_view(*text).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
}

std::string Version::ToString() const {
  return std::to_string(Main) + "." + std::to_string(Sub) + "." + std::to_string(Fix);
}

Version Version::GetLocalVersion() {
  const std::string text = ResMgr::LoadFileBytes(VersionFileName, true).value_or("");
  Log::Debug("GetLocalVersion: " + text);
  return Version(text);
}

Version Version::GetInAppVersion() { return Version(ResMgr::LoadInAppFileBytes(VersionFileName)); }

}  // namespace Halvorn
