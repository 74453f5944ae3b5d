#pragma once
// The few UI controls a developer panel is built from: a button with click listeners, a text
// input, a toggle and a slider with value listeners. The engine stand-in has no UI controls yet;
// these keep the panel's wiring testable until it does. Setting a value always tells the
// listeners, as a user's change would.
#include <functional>
#include <string>
#include <vector>

namespace Halvorn {

struct PanelButton {
  std::vector<std::function<void()>> onClick;
  void Click() {
    for (auto& f : onClick) f();
  }
};

struct PanelInput {
  std::string text;
};

struct PanelToggle {
  bool isOn = false;
  std::vector<std::function<void(bool)>> onValueChanged;
  void Set(bool value) {
    isOn = value;
    for (auto& f : onValueChanged) f(value);
  }
};

struct PanelSlider {
  float value = 0.f;
  float maxValue = 1.f;
  std::vector<std::function<void(float)>> onValueChanged;
  void Set(float v) {
    value = v < 0.f ? 0.f : (v > maxValue ? maxValue : v);
    for (auto& f : onValueChanged) f(value);
  }
};

}  // namespace Halvorn
