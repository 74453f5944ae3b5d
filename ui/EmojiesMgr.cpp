/*
 * Keeps one table of emoji by code point for the whole program and converts between characters and
 * the hexadecimal names that package items carry.
 */
#include "ui/EmojiesMgr.h"

#include <cctype>
#include <stdexcept>

#include "platform/ui/GTextInput.h"
#include "platform/ui/UIPackage.h"
#include "ui/TextCodePoints.h"

namespace Halvorn::UI {

namespace {

std::string Hex(uint32_t value) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The body runs at least once, so 0 gives "0"; 0x1F600 gives "1f600", its lowest digit found
  // first and pushed right by the later ones.
  do {
    out.insert(out.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value);
  return out;
}

}  // namespace

EmojiesMgr& EmojiesMgr::getInstance() {
  static EmojiesMgr instance;
  return instance;
}

void EmojiesMgr::AddEmojie(uint32_t key, const std::string& pkgName, const std::string&) {
  if (_emojies.count(key)) return;
  // An empty url leaves the key free, so a later call with another package can still register it.
  const std::string url = UIPackage::UIPackage::GetItemURL(pkgName, Hex(key));
  if (!url.empty()) _emojies.emplace(key, UIPackage::Emoji(url));
}

void EmojiesMgr::TextInputAddEmojie(UIPackage::GTextInput* input, const std::string& resName) {
  // Eight hexadecimal digits fill 32 bits exactly, so cp cannot overflow in the loop.
  bool ok = !resName.empty() && resName.size() <= 8;
  uint32_t cp = 0;
  for (char c : resName) {
    if (!ok) break;
    ok = std::isxdigit(static_cast<unsigned char>(c)) != 0;
    cp = cp * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  // Surrogates and values above 0x10FFFF are refused before the input is looked at, so bad text
  // throws even with a null input.
  if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    throw std::invalid_argument("Could not find any recognizable digits: " + resName);
  if (input) input->ReplaceSelection(TextCodePoints::ToUtf8(std::u32string(1, static_cast<char32_t>(cp))));
}

std::string EmojiesMgr::EmojieTo16String(const std::string& text) {
  const std::u32string cps = TextCodePoints::FromUtf8(text);
  return cps.empty() ? std::string() : Hex(static_cast<uint32_t>(cps[0]));
}

}  // namespace Halvorn::UI
