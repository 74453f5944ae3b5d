/*
 * Keeps two records in step: the children_ list and each child's parent_ pointer. Both change only
 * in AddChildAt and RemoveChild, and the other child operations go through these. Lookups by name
 * or id scan in order and return the first match, so a later duplicate stays hidden.
 */
#include "platform/ui/GComponent.h"

#include <algorithm>

namespace UIPackage {

std::shared_ptr<GObject> GComponent::GetChild(const std::string& name) const {
  for (const auto& child : children_)
    if (child->name == name) return child;
  return nullptr;
}

std::shared_ptr<GObject> GComponent::GetChildAt(int index) const {
  return index >= 0 && index < numChildren() ? children_[index] : nullptr;
}

std::shared_ptr<GObject> GComponent::GetChildById(const std::string& id) const {
  for (const auto& child : children_)
    if (child->id == id) return child;
  return nullptr;
}

int GComponent::GetChildIndex(const GObject& child) const {
  for (int i = 0; i < numChildren(); ++i)
    if (children_[i].get() == &child) return i;
  return -1;
}

void GComponent::AddChildAt(const std::shared_ptr<GObject>& child, int index) {
  if (!child || child.get() == this || child->isDisposed() || isDisposed()) return;
  // A component cannot hold one of its own parents.
  for (const GObject* p = this; p; p = p->parent()) if (p == child.get()) return;
  // The argument may be a reference into a children_ vector, and the erase below would shift or
  // destroy that slot. From here on only this copy is sure to name the child.
  auto keep = child;
  if (child->parent_ == this) {
    children_.erase(children_.begin() + GetChildIndex(*child));
  } else if (child->parent_) {
    child->parent_->RemoveChild(child);
  }
  // Clamped after the removal, when the list may be one shorter. With A, B, C, moving A to index 3
  // leaves two children, clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, keep);
  keep->parent_ = this;
}

void GComponent::RemoveChild(const std::shared_ptr<GObject>& child, bool dispose) {
  if (!child || child->parent_ != this) return;
  // RemoveChildren passes children_.back() itself, so the erase destroys the caller's pointer;
  // this copy keeps the object alive for the steps after it.
  auto keep = child;
  children_.erase(children_.begin() + GetChildIndex(*child));
  // Cleared before disposal so that GObject::Dispose sees no parent and does not try to remove the
  // child again.
  keep->parent_ = nullptr;
  if (dispose) keep->Dispose();
}

// An index out of range yields null, which RemoveChild ignores.
void GComponent::RemoveChildAt(int index, bool dispose) { RemoveChild(GetChildAt(index), dispose); }

void GComponent::RemoveChildren(bool dispose) {
  while (!children_.empty()) RemoveChild(children_.back(), dispose);
}

void GComponent::SetChildIndex(const std::shared_ptr<GObject>& child, int index) {
  if (child && child->parent_ == this) AddChildAt(child, index);
}

Controller* GComponent::GetController(const std::string& name) const {
  for (const auto& c : controllers_)
    if (c->name == name) return c.get();
  return nullptr;
}

Controller* GComponent::GetControllerAt(int index) const {
  return index >= 0 && index < static_cast<int>(controllers_.size()) ? controllers_[index].get() : nullptr;
}

Controller& GComponent::AddController(const std::string& name, std::vector<std::string> pages) {
  // Held by pointer, so the returned reference stays valid when the vector grows.
  auto& c = controllers_.emplace_back(std::make_unique<Controller>());
  c->name = name;
  c->parent = this;
  // A new controller still has index -1 after this: no page is selected until someone selects one.
  c->SetPages(std::move(pages));
  return *c;
}

Transition* GComponent::GetTransition(const std::string& name) const {
  for (const auto& t : transitions_)
    if (t->name == name) return t.get();
  return nullptr;
}

Transition& GComponent::AddTransition(const std::string& name) {
  auto& t = transitions_.emplace_back(std::make_unique<Transition>());
  t->name = name;
  t->owner = this;
  return *t;
}

void GComponent::Dispose() {
  if (isDisposed()) return;
  // Stopping runs pending completion callbacks, so it comes first, while the children are still in
  // place.
  for (auto& t : transitions_) t->Stop();
  RemoveChildren(true);
  GObject::Dispose();
}

}  // namespace UIPackage
