#pragma once
// A button component: a title, an icon, and for check and radio buttons a selected state.
// A tap on it raises onClick (after a check button has toggled).
#include <string>

#include "platform/ui/GComponent.h"

namespace UIPackage {

enum class ButtonMode { Common, Check, Radio };

class GButton : public GComponent {
 public:
  const char* kind() const override { return "button"; }
  ButtonMode mode = ButtonMode::Common;
  EventListener onChanged;  // the selected state changed

  const std::string& title() const { return title_; }
  // Also the text of the child "title" when it is a text field.
  virtual void SetTitle(const std::string& value);
  const std::string& icon() const { return icon_; }
  // Also the url of the child "icon" when it is a loader.
  virtual void SetIcon(const std::string& value);
  bool selected() const { return selected_; }
  void SetSelected(bool value);

  bool DispatchClick() override;
  void ConstructFromResource() override;

 private:
  std::string title_;
  std::string icon_;
  bool selected_ = false;
};

}  // namespace UIPackage
