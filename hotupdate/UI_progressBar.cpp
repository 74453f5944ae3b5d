/*
 * Creates the progress bar through the UI package and, once the base class has constructed itself,
 * looks up its two images and two graphs by child name; the fields are null until then.
 */
#include "hotupdate/UI_progressBar.h"

#include "platform/ui/UIPackage.h"

namespace HotUpdate {

std::shared_ptr<UI_progressBar> UI_progressBar::CreateInstance() {
  return std::dynamic_pointer_cast<UI_progressBar>(UIPackage::UIPackage::CreateObject("HotUpdate", "progressBar"));
}

void UI_progressBar::ConstructFromResource() {
  UIPackage::GProgressBar::ConstructFromResource();
  m_bg01 = GetChildAs<UIPackage::GImage>("bg01");
  m_bg02 = GetChildAs<UIPackage::GImage>("bg02");
  m__graphSparking = GetChildAs<UIPackage::GGraph>("_graphSparking");
  m__graphSparks = GetChildAs<UIPackage::GGraph>("_graphSparks");
}

}  // namespace HotUpdate
