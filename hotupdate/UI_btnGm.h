#pragma once
// The binding of the UI package "HotUpdate"'s item "btnGm": its named children as typed fields.
#include <memory>

#include "hotupdate/UI_red_point.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"

namespace HotUpdate {

class UI_btnGm : public UIPackage::GButton {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5kuhtc";

  std::shared_ptr<UIPackage::GImage> m_bg;
  std::shared_ptr<UI_red_point> m__redPoint;

  // A new "btnGm" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_btnGm> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
