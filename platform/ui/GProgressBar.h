#pragma once
// A progress bar component: value between min and max; the child "title" (when a text field)
// shows the percentage.
#include "platform/ui/GComponent.h"

namespace UIPackage {

class GProgressBar : public GComponent {
 public:
  const char* kind() const override { return "progressBar"; }
  double value() const { return value_; }
  void SetValue(double v);
  double min() const { return min_; }
  void SetMin(double v) { min_ = v; }
  double max() const { return max_; }
  void SetMax(double v);
  // value between min and max as 0..1 (1 when they are equal).
  double percent() const;

 private:
  double value_ = 50;
  double min_ = 0;
  double max_ = 100;
};

}  // namespace UIPackage
