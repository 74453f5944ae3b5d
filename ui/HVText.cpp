/*
 * Converts the stored text at each read, overwriting the string that earlier returned references
 * point to.
 */
#include "ui/HVText.h"

#include "platform/ui/XMLUtils.h"
#include "ui/UBBParser.h"

namespace Halvorn::UI {

const std::string& HVText::text() const {
  shown_ = Utils::UBBParser::inst.Parse(UIPackage::XMLUtils::EncodeString(storedText()));
  return shown_;
}

}  // namespace Halvorn::UI
