#pragma once
// The binding of the UI package "HotUpdate"'s item "red_point": its named children as typed fields.
#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GLoader.h"

namespace HotUpdate {

class UI_red_point : public UIPackage::GButton {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5p9ke13";

  std::shared_ptr<UIPackage::GLoader> m_bg;

  // A new "red_point" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_red_point> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
