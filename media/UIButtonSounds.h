#pragma once
// The UI package's button-sound hooks: a clicked button calls playSoundByName with its sound name,
// or playDefaultSound when that name is empty; a hook with no subscriber is skipped. The button
// class of the UI package runtime calls Click; until it has one, whoever stands in for a button
// does.
#include <functional>
#include <string>
#include <vector>

namespace Halvorn {

class UIButtonSounds {
 public:
  static inline std::vector<std::function<void(const std::string&)>> playSoundByName;
  static inline std::vector<std::function<void()>> playDefaultSound;

  // What a button does after playing its own clip, if any.
  static void Click(const std::string& soundName) {
    if (!soundName.empty()) {
      for (auto& hook : playSoundByName) hook(soundName);
    } else {
      for (auto& hook : playDefaultSound) hook();
    }
  }
};

}  // namespace Halvorn
