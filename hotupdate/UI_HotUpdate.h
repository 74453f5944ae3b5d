#pragma once
// The binding of the UI package "HotUpdate"'s item "HotUpdate": its named children as typed fields.
#include <memory>

#include "hotupdate/UI_btnGm.h"
#include "hotupdate/UI_progressBar.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/GTextField.h"

namespace HotUpdate {

class UI_HotUpdate : public UIPackage::GComponent {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5tp5n0";

  std::shared_ptr<UIPackage::GLoader> m__bg;
  std::shared_ptr<UIPackage::GComponent> m__animPos;
  std::shared_ptr<UIPackage::GLoader> m__monsterbg;
  std::shared_ptr<UIPackage::GImage> m_mask;
  std::shared_ptr<UIPackage::GComponent> m__rain;
  std::shared_ptr<UIPackage::GLoader> m_logo;
  std::shared_ptr<UI_progressBar> m_progressBar;
  std::shared_ptr<UIPackage::GTextField> m_txtUp;
  std::shared_ptr<UIPackage::GTextField> m_textDown;
  std::shared_ptr<UI_btnGm> m_gmBtn;
  std::shared_ptr<UIPackage::GRichTextField> m__clickRule;

  // A new "HotUpdate" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_HotUpdate> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
