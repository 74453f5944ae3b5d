/*
 * Implements the behaviour shared by UI objects: size changes, position relative to the root,
 * clicks and disposal. Walks up the parent_ chain answer questions about the whole tree, with
 * GRoot::inst() as its top.
 */
#include "platform/ui/GObject.h"

#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"

namespace UIPackage {

void GObject::SetSize(float width, float height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  onSizeChanged.Call();
}

bool GObject::onStage() const {
  for (const GObject* o = this; o; o = o->parent_) {
    if (!o->visible_ || o->disposed_) return false;
    // Only a chain that reaches the root counts; a visible object in a detached tree is off stage.
    if (o == &GRoot::inst()) return true;
  }
  return false;
}

void GObject::RemoveFromParent() {
  // shared_from_this needs an object owned by a shared_ptr, which holds here because the parent's
  // child list owns it.
  if (parent_) parent_->RemoveChild(shared_from_this());
}

void GObject::MakeFullScreen() {
  const GRoot& root = GRoot::inst();
  SetSize(root.width(), root.height());
}

void GObject::Center() {
  const GObject& area = parent_ ? static_cast<const GObject&>(*parent_) : GRoot::inst();
  // A width of 100 in an area 300 wide gives x = 100. Scale and pivot play no part.
  SetXY((area.width() - width_) / 2, (area.height() - height_) / 2);
}

std::pair<float, float> GObject::LocalToRoot() const {
  float ax = 0, ay = 0;
  for (const GObject* o = this; o && o != &GRoot::inst(); o = o->parent_) {
    ax += o->x_;
    ay += o->y_;
  }
  return {ax, ay};
}

bool GObject::DispatchClick() {
  if (disposed_ || !enabled_) return false;
  onClick.Call();
  return true;
}

void GObject::Dispose() {
  if (disposed_) return;
  if (parent_) RemoveFromParent();
  disposed_ = true;
  onClick.Clear();
  onSizeChanged.Clear();
  peerTable.reset();
}

}  // namespace UIPackage
