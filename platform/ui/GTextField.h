#pragma once
// A text field. Its text passes through the package's text converter (when one is set) before it
// is shown; `text` is what was set, `displayText` what is shown. The setter is virtual so a
// subclass or the converter can sit on it.
#include <functional>
#include <string>

#include "platform/ui/GObject.h"

namespace UIPackage {

class GTextField : public GObject {
 public:
  // The package's one text converter (text in, text out); unset: texts are shown as they are.
  static inline std::function<std::string(const std::string&)> textConverter;

  const char* kind() const override { return "text"; }
  const std::string& text() const { return text_; }
  virtual void SetText(const std::string& value) {
    text_ = value;
    displayText_ = textConverter ? textConverter(value) : value;
  }
  const std::string& displayText() const { return displayText_; }
  float fontSize = 24;
  std::string font;
  std::string color = "#FFFFFF";
  std::string align = "left";
  bool singleLine = false;

 private:
  std::string text_;
  std::string displayText_;
};

}  // namespace UIPackage
