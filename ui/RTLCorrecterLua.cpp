// Lua surface of the shaping classes: the digit sets and the whole correction of a text.
//   ArabicShaping.RTLCorrecter.Correct(text, flipBracket, numberStyle) -> text (nil text: "")
#include <optional>
#include <string>

#include "platform/lua/Class.h"
#include "ui/RTLCorrecter.h"

namespace ArabicShaping {

void RegisterRTLCorrecterLua() {
  Lua::Enum<NumberStyles>("ArabicShaping.NumberStyles", {{"Arabic", 0}, {"Hindu", 1}, {"Persian_Urdu", 2}});
  Lua::Enum<ArabicLetterShapes>("ArabicShaping.ArabicLetterShapes", {{"Isolated", 0}, {"End", 1}, {"All", 273}});
  Lua::Namespace("ArabicShaping.RTLCorrecter")
      .Function("Correct", [](std::optional<std::string> text, bool flipBracket, NumberStyles numberStyle) {
        return text ? RTLCorrecter::Correct(std::string_view(*text), flipBracket, numberStyle) : std::string();
      });
}

}  // namespace ArabicShaping
