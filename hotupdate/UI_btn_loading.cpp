/*
 * Creates the button through the UI package and looks up its "color" controller once the base
 * class has constructed itself.
 */
#include "hotupdate/UI_btn_loading.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_btn_loading> UI_btn_loading::CreateInstance() {
  return std::dynamic_pointer_cast<UI_btn_loading>(UIPackage::UIPackage::CreateObject("HotUpdate", "btn_loading"));
}

void UI_btn_loading::ConstructFromResource() {
  UIPackage::GButton::ConstructFromResource();
  m_color = GetController("color");
}

}  // namespace HotUpdate
