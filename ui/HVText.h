#pragma once
// An engine UI text that shows the UI package's bracket markup with the engine's rich-text tags;
// the stored text is escaped first, so its own angle brackets show as written.
#include <string>

#include "platform/engine/UIText.h"

namespace Halvorn::UI {

class HVText : public Engine::UI::Text {
 public:
  const std::string& text() const override;

 private:
  mutable std::string shown_;
};

}  // namespace Halvorn::UI
