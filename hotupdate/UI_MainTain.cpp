/*
 * Creates the "MainTain" component and binds its controller and named children to typed fields
 * after the base class's own construction.
 */
#include "hotupdate/UI_MainTain.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_MainTain> UI_MainTain::CreateInstance() {
  return std::dynamic_pointer_cast<UI_MainTain>(UIPackage::UIPackage::CreateObject("HotUpdate", "MainTain"));
}

void UI_MainTain::ConstructFromResource() {
  UIPackage::GComponent::ConstructFromResource();
  // The controller is held by a plain pointer and not owned here, unlike the children, which are
  // shared.
  m_c1 = GetController("c1");
  m_bgMask = GetChildAs<UIPackage::GLoader>("bgMask");
  m_bg = GetChildAs<UIPackage::GImage>("bg");
  m_bg01 = GetChildAs<UIPackage::GImage>("bg01");
  m_btnRight = GetChildAs<UI_btn_loading>("btnRight");
  m_btnLeft = GetChildAs<UI_btn_loading>("btnLeft");
  // Bound as a button, while the child of the same name in UI_Alert is a text field, so code for
  // one does not carry over to the other.
  m_content = GetChildAs<UIPackage::GButton>("content");
  m__btnIcon1 = GetChildAs<UI_btn_icon>("_btnIcon1");
  m__btnIcon2 = GetChildAs<UI_btn_icon>("_btnIcon2");
  m__btnIcon3 = GetChildAs<UI_btn_icon>("_btnIcon3");
  m__iconGroup = GetChildAs<UIPackage::GGroup>("_iconGroup");
  m__residueText = GetChildAs<UIPackage::GTextField>("_residueText");
  m__timeText = GetChildAs<UIPackage::GTextField>("_timeText");
  m_line = GetChildAs<UIPackage::GImage>("line");
  m_line1 = GetChildAs<UIPackage::GImage>("line1");
  m_line2 = GetChildAs<UIPackage::GImage>("line2");
  m__descText = GetChildAs<UIPackage::GTextField>("_descText");
  m_titleName = GetChildAs<UIPackage::GTextField>("titleName");
  m_btnClose = GetChildAs<UIPackage::GButton>("btnClose");
}

}  // namespace HotUpdate
