#pragma once
// A button component: a title, an icon, and for check and radio buttons a selected state.
// A tap on it plays its sound through the sound hooks, then raises onClick (after a check button
// has toggled).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/GComponent.h"

namespace UIPackage {

enum class ButtonMode { Common, Check, Radio };

class GButton : public GComponent {
 public:
  const char* kind() const override { return "button"; }
  ButtonMode mode = ButtonMode::Common;
  EventListener onChanged;  // the selected state changed
  // The sound a click asks for by name; empty asks for the default sound.
  std::string soundName;

  // Sound hooks, called in order on each click: playSoundByName with a non-empty soundName,
  // playDefaultSound otherwise. The audio side subscribes; with no subscriber a click is silent.
  static inline std::vector<std::function<void(const std::string&)>> playSoundByName;
  static inline std::vector<std::function<void()>> playDefaultSound;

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
  void PlayClickSound() const;

  std::string title_;
  std::string icon_;
  bool selected_ = false;
};

}  // namespace UIPackage
