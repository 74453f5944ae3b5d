#pragma once
// A group of sibling objects, for layout and showing or hiding them together.
#include <string>

#include "platform/ui/GObject.h"

namespace UIPackage {

class GGroup : public GObject {
 public:
  const char* kind() const override { return "group"; }
  std::string layout = "none";  // none, horizontal, vertical
  float lineGap = 0;
  float columnGap = 0;
  // Showing or hiding a group shows or hides its members (siblings naming it as their group).
  void SetVisible(bool v) override;
};

}  // namespace UIPackage
