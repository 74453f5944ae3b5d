#pragma once
// A text field whose text may carry bracket tags ([color], [url]); a tap on a link raises onClickLink.
#include <cstdint>
#include <map>

#include "platform/ui/Emoji.h"
#include "platform/ui/GTextField.h"

namespace UIPackage {

class GRichTextField : public GTextField {
 public:
  const char* kind() const override { return "richtext"; }
  EventListener onClickLink;
  // The images shown for emoji characters of its text, by code point.
  std::map<uint32_t, Emoji> emojies;
};

}  // namespace UIPackage
