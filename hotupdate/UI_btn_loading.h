#pragma once
// The binding of the UI package "HotUpdate"'s item "btn_loading": its named children as typed fields.
#include <memory>

#include "platform/ui/GButton.h"

namespace HotUpdate {

class UI_btn_loading : public UIPackage::GButton {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5ap2qa";

  UIPackage::Controller* m_color = nullptr;

  // A new "btn_loading" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_btn_loading> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
