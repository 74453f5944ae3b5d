#pragma once
// A text field whose text may carry bracket tags ([color], [url]); a tap on a link raises onClickLink.
#include "platform/ui/GTextField.h"

namespace UIPackage {

class GRichTextField : public GTextField {
 public:
  const char* kind() const override { return "richtext"; }
  EventListener onClickLink;
};

}  // namespace UIPackage
