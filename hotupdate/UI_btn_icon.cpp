/*
 * Creates the "btn_icon" button and, after the base button's construction, binds its "size"
 * controller and background image by name.
 */
#include "hotupdate/UI_btn_icon.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_btn_icon> UI_btn_icon::CreateInstance() {
  return std::dynamic_pointer_cast<UI_btn_icon>(UIPackage::UIPackage::CreateObject("HotUpdate", "btn_icon"));
}

void UI_btn_icon::ConstructFromResource() {
  UIPackage::GButton::ConstructFromResource();
  m_size = GetController("size");
  m_bg = GetChildAs<UIPackage::GImage>("bg");
}

}  // namespace HotUpdate
