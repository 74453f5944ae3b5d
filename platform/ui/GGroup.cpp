#include "platform/ui/GGroup.h"

#include "platform/ui/GComponent.h"

namespace UIPackage {

void GGroup::SetVisible(bool v) {
  GObject::SetVisible(v);
  if (!parent()) return;
  // Members name the group in their groupName.
  for (const auto& child : parent()->children())
    if (child.get() != this && child->groupName == name) child->SetVisible(v);
}

}  // namespace UIPackage
