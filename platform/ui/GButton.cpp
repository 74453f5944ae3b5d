/*
 * Holds a button's title, icon and selected state in its own fields and copies them to the
 * children "title" and "icon" and the controller "button" where those exist. A click plays its
 * sound, then updates the selection according to mode, then raises onClick, so click handlers
 * already read the new state.
 */
#include "platform/ui/GButton.h"

#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"

namespace UIPackage {

void GButton::SetTitle(const std::string& value) {
  title_ = value;
  if (auto* field = dynamic_cast<GTextField*>(GetChild("title").get())) field->SetText(value);
}

void GButton::SetIcon(const std::string& value) {
  icon_ = value;
  if (auto* loader = dynamic_cast<GLoader*>(GetChild("icon").get())) loader->SetUrl(value);
}

void GButton::SetSelected(bool value) {
  if (mode == ButtonMode::Common || value == selected_) return;
  selected_ = value;
  // The page changes before onChanged is raised, so listeners find the controller up to date.
  if (Controller* c = GetController("button")) c->SetSelectedPage(value ? "down" : "up");
  onChanged.Call();
}

bool GButton::DispatchClick() {
  if (isDisposed() || !enabled()) return false;
  PlayClickSound();
  if (mode == ButtonMode::Check) SetSelected(!selected_);
  if (mode == ButtonMode::Radio) SetSelected(true);
  return GComponent::DispatchClick();
}

void GButton::PlayClickSound() const {
  // Copies: a hook may subscribe or unsubscribe while the click is heard.
  if (!soundName.empty()) {
    auto hooks = playSoundByName;
    for (auto& hook : hooks) hook(soundName);
  } else {
    auto hooks = playDefaultSound;
    for (auto& hook : hooks) hook();
  }
}

void GButton::ConstructFromResource() {
  // Takes the child's text only while title_ is empty, so a title set earlier wins.
  if (auto* field = dynamic_cast<GTextField*>(GetChild("title").get()); field && title_.empty()) title_ = field->text();
}

}  // namespace UIPackage
