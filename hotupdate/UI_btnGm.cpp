/*
 * Creates the "btnGm" button and, after the base button's construction, binds its background and
 * red point by child name.
 */
#include "hotupdate/UI_btnGm.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_btnGm> UI_btnGm::CreateInstance() {
  return std::dynamic_pointer_cast<UI_btnGm>(UIPackage::UIPackage::CreateObject("HotUpdate", "btnGm"));
}

void UI_btnGm::ConstructFromResource() {
  UIPackage::GButton::ConstructFromResource();
  m_bg = GetChildAs<UIPackage::GImage>("bg");
  m__redPoint = GetChildAs<UI_red_point>("_redPoint");
}

}  // namespace HotUpdate
