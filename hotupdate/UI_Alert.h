#pragma once
// The binding of the UI package "HotUpdate"'s item "Alert": its named children as typed fields.
#include <memory>

#include "hotupdate/UI_btn_icon.h"
#include "hotupdate/UI_btn_loading.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"

namespace HotUpdate {

class UI_Alert : public UIPackage::GComponent {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5tp5n5";

  UIPackage::Controller* m_c1 = nullptr;
  std::shared_ptr<UIPackage::GLoader> m_bgMask;
  std::shared_ptr<UIPackage::GImage> m_bg;
  std::shared_ptr<UIPackage::GTextField> m_titleName;
  std::shared_ptr<UIPackage::GButton> m_btnClose;
  std::shared_ptr<UI_btn_loading> m_btnRight;
  std::shared_ptr<UI_btn_loading> m_btnLeft;
  std::shared_ptr<UIPackage::GTextField> m_content;
  std::shared_ptr<UI_btn_icon> m_btnNetWork;

  // A new "Alert" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_Alert> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
