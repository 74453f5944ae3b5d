// Fuzzes rich text a player can write, through the UI package's bracket-markup parser and the
// engine text's one, after the XML text escaping the engine text applies first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/UBBParser.h"
#include "platform/ui/XMLUtils.h"
#include "tools/fuzz/FuzzSupport.h"
#include "ui/UBBParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(Fuzz::Text(data, size));
  UIPackage::UBBParser::inst().Parse(text);
  Halvorn::UI::Utils::UBBParser::inst.Parse(UIPackage::XMLUtils::EncodeString(text));
  return 0;
}
