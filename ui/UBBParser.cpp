/*
 * Sets the color and size handlers; an opening tag carries the attribute as given, and a closing
 * tag ignores it.
 */
#include "ui/UBBParser.h"

namespace Halvorn::UI::Utils {

UBBParser UBBParser::inst;

UBBParser::UBBParser() {
  handlers["color"] = [](const std::string&, bool end, const std::string& attr) {
    return end ? std::string("</color>") : "<color=\"" + attr + "\">";
  };
  handlers["size"] = [](const std::string&, bool end, const std::string& attr) {
    return end ? std::string("</size>") : "<size=" + attr + ">";
  };
}

}  // namespace Halvorn::UI::Utils
