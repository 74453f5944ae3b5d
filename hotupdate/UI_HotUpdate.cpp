/*
 * Creates the "HotUpdate" screen component and fills its typed fields by child name once the base
 * class has constructed it.
 */
#include "hotupdate/UI_HotUpdate.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_HotUpdate> UI_HotUpdate::CreateInstance() {
  return std::dynamic_pointer_cast<UI_HotUpdate>(UIPackage::UIPackage::CreateObject("HotUpdate", "HotUpdate"));
}

void UI_HotUpdate::ConstructFromResource() {
  UIPackage::GComponent::ConstructFromResource();
  // Fields are "m_" plus the child's exact name, so a child that starts with an underscore gives a
  // double one. The string must keep that underscore for the lookup to match.
  m__bg = GetChildAs<UIPackage::GLoader>("_bg");
  m__animPos = GetChildAs<UIPackage::GComponent>("_animPos");
  m__monsterbg = GetChildAs<UIPackage::GLoader>("_monsterbg");
  m_mask = GetChildAs<UIPackage::GImage>("mask");
  m__rain = GetChildAs<UIPackage::GComponent>("_rain");
  m_logo = GetChildAs<UIPackage::GLoader>("logo");
  m_progressBar = GetChildAs<UI_progressBar>("progressBar");
  m_txtUp = GetChildAs<UIPackage::GTextField>("txtUp");
  m_textDown = GetChildAs<UIPackage::GTextField>("textDown");
  m_gmBtn = GetChildAs<UI_btnGm>("gmBtn");
  m__clickRule = GetChildAs<UIPackage::GRichTextField>("_clickRule");
}

}  // namespace HotUpdate
