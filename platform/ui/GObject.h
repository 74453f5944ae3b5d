#pragma once
// A UI package object: what the package builds for an item or a component's child. It holds state
// and layout numbers only; it draws nothing. Objects are shared: a component owns its children,
// Lua and the framework may hold them too. Disposing an object takes it out of its parent and
// ends it; a disposed object keeps its numbers but takes no part any more. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/lua/Table.h"
#include "platform/ui/EventListener.h"

namespace UIPackage {

class GComponent;
class PackageItem;

class GObject : public std::enable_shared_from_this<GObject> {
 public:
  GObject() = default;
  virtual ~GObject() = default;
  GObject(const GObject&) = delete;
  GObject& operator=(const GObject&) = delete;

  std::string name;
  std::string id;     // the child id in the package description ("" for objects made by code)
  std::optional<Lua::Table> peerTable;  // the Lua object that a Lua extension gives for it
  EventListener onClick;
  EventListener onSizeChanged;
  bool touchable = true;
  std::string groupName;  // the sibling group it belongs to ("" none)
  // The package item it was built from (null for objects made by code).
  std::shared_ptr<const PackageItem> packageItem;

  float x() const { return x_; }
  float y() const { return y_; }
  void SetXY(float x, float y) { x_ = x, y_ = y; }
  void SetX(float x) { x_ = x; }
  void SetY(float y) { y_ = y; }
  float width() const { return width_; }
  float height() const { return height_; }
  virtual void SetSize(float width, float height);
  void SetWidth(float width) { SetSize(width, height_); }
  void SetHeight(float height) { SetSize(width_, height); }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void SetScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
  void SetScaleX(float sx) { scaleX_ = sx; }
  void SetScaleY(float sy) { scaleY_ = sy; }
  float pivotX() const { return pivotX_; }
  float pivotY() const { return pivotY_; }
  bool pivotAsAnchor() const { return pivotAsAnchor_; }
  void SetPivot(float px, float py, bool asAnchor = false) { pivotX_ = px, pivotY_ = py, pivotAsAnchor_ = asAnchor; }
  void SetPivotX(float px) { pivotX_ = px; }
  void SetPivotY(float py) { pivotY_ = py; }
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }
  bool visible() const { return visible_; }
  virtual void SetVisible(bool v) { visible_ = v; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  // Visible itself and every parent up to the root.
  bool onStage() const;

  GComponent* parent() const { return parent_; }
  // Out of its parent, if it has one.
  void RemoveFromParent();
  // Fills the root (or the parent when given) and keeps to it: what screens use.
  void MakeFullScreen();
  void Center();
  // The top left corner in root coordinates (parents' positions added; scale is not applied).
  std::pair<float, float> LocalToRoot() const;

  // Raises onClick as a tap would (a disabled or disposed object takes no taps).
  virtual bool DispatchClick();

  bool isDisposed() const { return disposed_; }
  virtual void Dispose();

  // The object's own kind name as a package description names it ("loader", "button", ...).
  virtual const char* kind() const { return "object"; }

 private:
  friend class GComponent;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  float scaleX_ = 1, scaleY_ = 1, pivotX_ = 0, pivotY_ = 0;
  float alpha_ = 1;
  bool pivotAsAnchor_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool disposed_ = false;
  GComponent* parent_ = nullptr;
};

}  // namespace UIPackage
