#pragma once
// The binding of the UI package "HotUpdate"'s item "progressBar": its named children as typed fields.
#include <memory>

#include "platform/ui/GGraph.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GProgressBar.h"

namespace HotUpdate {

class UI_progressBar : public UIPackage::GProgressBar {
 public:
  static constexpr const char* URL = "ui://7j8fcjo5n73yq";

  std::shared_ptr<UIPackage::GImage> m_bg01;
  std::shared_ptr<UIPackage::GImage> m_bg02;
  std::shared_ptr<UIPackage::GGraph> m__graphSparking;
  std::shared_ptr<UIPackage::GGraph> m__graphSparks;

  // A new "progressBar" from the package "HotUpdate" (which must be added); null when it cannot be made.
  static std::shared_ptr<UI_progressBar> CreateInstance();
  void ConstructFromResource() override;
};

}  // namespace HotUpdate
