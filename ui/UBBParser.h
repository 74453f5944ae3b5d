#pragma once
// The UI package's bracket-markup parser speaking the engine text's rich-text tags for colour and
// size, for engine texts that show package markup.
#include "platform/ui/UBBParser.h"

namespace Halvorn::UI::Utils {

class UBBParser : public UIPackage::UBBParser {
 public:
  UBBParser();
  static UBBParser inst;
};

}  // namespace Halvorn::UI::Utils
