#pragma once
// The binding of the UI package "HotUpdate"'s item "MainTain": its named children as typed fields.
#include <memory>

#include "hotupdate/UI_btn_icon.h"
#include "hotupdate/UI_btn_loading.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GGroup.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"

namespace HotUpdate {

class UI_MainTain : public UIPackage::GComponent {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5glz7j";

  UIPackage::Controller* m_c1 = nullptr;
  std::shared_ptr<UIPackage::GLoader> m_bgMask;
  std::shared_ptr<UIPackage::GImage> m_bg;
  std::shared_ptr<UIPackage::GImage> m_bg01;
  std::shared_ptr<UI_btn_loading> m_btnRight;
  std::shared_ptr<UI_btn_loading> m_btnLeft;
  std::shared_ptr<UIPackage::GButton> m_content;
  std::shared_ptr<UI_btn_icon> m__btnIcon1;
  std::shared_ptr<UI_btn_icon> m__btnIcon2;
  std::shared_ptr<UI_btn_icon> m__btnIcon3;
  std::shared_ptr<UIPackage::GGroup> m__iconGroup;
  std::shared_ptr<UIPackage::GTextField> m__residueText;
  std::shared_ptr<UIPackage::GTextField> m__timeText;
  std::shared_ptr<UIPackage::GImage> m_line;
  std::shared_ptr<UIPackage::GImage> m_line1;
  std::shared_ptr<UIPackage::GImage> m_line2;
  std::shared_ptr<UIPackage::GTextField> m__descText;
  std::shared_ptr<UIPackage::GTextField> m_titleName;
  std::shared_ptr<UIPackage::GButton> m_btnClose;

  // A new "MainTain" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_MainTain> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
