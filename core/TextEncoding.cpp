/*
 * Converts byte strings between UTF-8, GBK and little-endian UTF-16 through ICU. The GBK calls
 * open converters of their own and close them on return, so calls share no state. Utf8ToGbk
 * converts in one streaming call, while GbkToUtf8 decodes to UTF-16 units first and encodes those.
 * Both report failure as an empty optional; Utf8ToUtf16Le throws on an over-long text instead.
 */
#include "core/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <climits>
#include <memory>

namespace Halvorn {

namespace {

struct CloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

Converter Open(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &status));
  return U_SUCCESS(status) ? std::move(c) : nullptr;
}

// ICU counts in int32_t. A quarter of its range leaves room for growth: a GBK byte gives at most
// one UTF-16 unit, which takes at most three UTF-8 bytes.
bool TooLong(std::string_view s) { return s.size() > static_cast<size_t>(INT32_MAX / 4); }

// UTF-16 code units of UTF-8 bytes (ill-formed bytes as U+FFFD).
std::u16string FromUtf8(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  // With no buffer ICU only counts the units and reports an overflow, so the status must be reset
  // before the real pass.
  u_strFromUTF8WithSub(nullptr, 0, &n, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  std::u16string out(static_cast<size_t>(n), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), n, &n, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  return out;
}

}  // namespace

std::optional<std::string> TextEncoding::Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  if (TooLong(utf8)) return std::nullopt;
  Converter utf8c = Open("utf-8"), gbk = Open("GBK");
  if (!utf8c || !gbk) return std::nullopt;
  std::string out(utf8.size() * 2 + 2, '\0');  // GBK never takes more than 2 bytes per UTF-8 byte
  char* target = out.data();
  const char* source = utf8.data();
  UErrorCode status = U_ZERO_ERROR;
  // Without a pivot buffer of the caller's, ICU requires flush to be true, so the whole text has
  // to go in at once.
  ucnv_convertEx(gbk.get(), utf8c.get(), &target, out.data() + out.size(), &source, utf8.data() + utf8.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

std::optional<std::string> TextEncoding::GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  if (TooLong(gbk)) return std::nullopt;
  Converter c = Open("GBK");
  if (!c) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Skips malformed bytes instead of writing U+FFFD: 41 B0, cut after a lead byte, gives "A". A
  // failure here stays in status, which makes the next call do nothing.
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
  std::u16string units(gbk.size() + 1, u'\0');  // one code unit per byte at most
  const int32_t n = ucnv_toUChars(c.get(), units.data(), static_cast<int32_t>(units.size()), gbk.data(),
                                  static_cast<int32_t>(gbk.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  int32_t bytes = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &bytes, units.data(), n, &status);
  std::string out(static_cast<size_t>(bytes), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), bytes, &bytes, units.data(), n, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::string TextEncoding::Utf8ToUtf16Le(std::string_view utf8) {
  if (TooLong(utf8)) throw std::length_error("text too long to convert");
  std::string out;
  const std::u16string units = FromUtf8(utf8);
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    // Low byte first on any host: U+4E2D becomes 2D 4E.
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

}  // namespace Halvorn
