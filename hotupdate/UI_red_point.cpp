/*
 * Creates the button through the UI package and looks up its "bg" loader once the base class has
 * constructed itself.
 */
#include "hotupdate/UI_red_point.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_red_point> UI_red_point::CreateInstance() {
  return std::dynamic_pointer_cast<UI_red_point>(UIPackage::UIPackage::CreateObject("HotUpdate", "red_point"));
}

void UI_red_point::ConstructFromResource() {
  UIPackage::GButton::ConstructFromResource();
  m_bg = GetChildAs<UIPackage::GLoader>("bg");
}

}  // namespace HotUpdate
