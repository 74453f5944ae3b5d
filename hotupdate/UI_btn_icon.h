#pragma once
// The binding of the UI package "HotUpdate"'s item "btn_icon": its named children as typed fields.
#include <memory>

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"

namespace HotUpdate {

class UI_btn_icon : public UIPackage::GButton {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5glz7k";

  UIPackage::Controller* m_size = nullptr;
  std::shared_ptr<UIPackage::GImage> m_bg;

  // A new "btn_icon" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_btn_icon> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
