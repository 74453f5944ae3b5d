/*
 * Creates the "Alert" component and ties its fields to the package's children by name, so a child
 * renamed in the package needs the same change here.
 */
#include "hotupdate/UI_Alert.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_Alert> UI_Alert::CreateInstance() {
  // The cast also gives null when the package builds the item as another class.
  return std::dynamic_pointer_cast<UI_Alert>(UIPackage::UIPackage::CreateObject("HotUpdate", "Alert"));
}

void UI_Alert::ConstructFromResource() {
  UIPackage::GComponent::ConstructFromResource();
  m_c1 = GetController("c1");
  m_bgMask = GetChildAs<UIPackage::GLoader>("bgMask");
  m_bg = GetChildAs<UIPackage::GImage>("bg");
  m_titleName = GetChildAs<UIPackage::GTextField>("titleName");
  m_btnClose = GetChildAs<UIPackage::GButton>("btnClose");
  m_btnRight = GetChildAs<UI_btn_loading>("btnRight");
  m_btnLeft = GetChildAs<UI_btn_loading>("btnLeft");
  m_content = GetChildAs<UIPackage::GTextField>("content");
  m_btnNetWork = GetChildAs<UI_btn_icon>("btnNetWork");
}

}  // namespace HotUpdate
