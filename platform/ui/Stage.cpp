#include "platform/ui/Stage.h"

#include "platform/ui/GRoot.h"

namespace UIPackage {

namespace {

// The topmost hit among `component`'s children; (x, y) in the component's coordinates.
std::shared_ptr<GObject> HitIn(const GComponent& component, float x, float y) {
  const auto& children = component.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const auto& child = *it;
    if (!child->visible() || !child->touchable || child->isDisposed()) continue;
    const float lx = x - child->x(), ly = y - child->y();
    const bool inside = lx >= 0 && ly >= 0 && lx < child->width() && ly < child->height();
    if (auto* inner = dynamic_cast<const GComponent*>(child.get()))
      if (auto hit = HitIn(*inner, lx, ly)) return hit;
    if (inside) return child;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<GObject> Stage::HitTest(float x, float y) { return HitIn(GRoot::inst(), x, y); }

void Stage::TouchBegin(float x, float y) {
  ++touchCount_;
  touchX_ = x, touchY_ = y;
  auto target = HitTest(x, y);
  touchOnUI_ = target != nullptr;
  touchTarget_ = target;
  SetTouchTarget(0, target);  // the stage's touches are the mouse's (id 0)
}

void Stage::TouchEnd(float x, float y) {
  if (touchCount_ > 0) --touchCount_;
  touchX_ = x, touchY_ = y;
  auto began = touchTarget_.lock();
  touchTarget_.reset();
  SetTouchTarget(0, nullptr);
  auto ended = HitTest(x, y);
  touchOnUI_ = false;
  if (!began || began != ended) return;
  // The tap goes to the object and then up its parents, each of which may have gone meanwhile.
  std::shared_ptr<GObject> o = began;
  while (o && o.get() != &GRoot::inst()) {
    GComponent* parent = o->parent();
    std::shared_ptr<GObject> next = parent && parent != &GRoot::inst() ? parent->shared_from_this() : nullptr;
    o->DispatchClick();
    o = std::move(next);
  }
}

bool Stage::Tap(float x, float y) {
  TouchBegin(x, y);
  const bool hit = touchOnUI_;
  TouchEnd(x, y);
  return hit;
}

}  // namespace UIPackage
