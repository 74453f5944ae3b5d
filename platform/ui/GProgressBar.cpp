/*
 * Stores the value as given and clamps only in percent(), which also supplies the title text: 30
 * between 0 and 40 shows "75%".
 */
#include "platform/ui/GProgressBar.h"

#include <cmath>

#include "platform/ui/GTextField.h"

namespace UIPackage {

void GProgressBar::SetValue(double v) {
  value_ = v;
  if (auto* field = dynamic_cast<GTextField*>(GetChild("title").get()))
    field->SetText(std::to_string(static_cast<int64_t>(std::round(percent() * 100))) + "%");
}

void GProgressBar::SetMax(double v) {
  max_ = v;
  // Setting the same value again refreshes the title for the new range.
  SetValue(value_);
}

double GProgressBar::percent() const {
  if (max_ == min_) return 1;
  const double p = (value_ - min_) / (max_ - min_);
  return p < 0 ? 0 : p > 1 ? 1 : p;
}

}  // namespace UIPackage
