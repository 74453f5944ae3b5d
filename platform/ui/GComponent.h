#pragma once
// A UI component: an object with children, controllers and transitions, each found by name.
// It owns its children; a child belongs to one component at a time.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controller.h"
#include "platform/ui/GObject.h"

namespace UIPackage {

class GComponent : public GObject {
 public:
  const char* kind() const override { return "component"; }

  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<GObject>>& children() const { return children_; }
  // The first child of that name, or null.
  std::shared_ptr<GObject> GetChild(const std::string& name) const;
  // The first child of that name when it is a T, else null.
  template <class T>
  std::shared_ptr<T> GetChildAs(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(GetChild(name));
  }
  std::shared_ptr<GObject> GetChildAt(int index) const;
  std::shared_ptr<GObject> GetChildById(const std::string& id) const;
  int GetChildIndex(const GObject& child) const;
  // Adds on top; a child of another component moves here. Null, this or a disposed object: no-op.
  void AddChild(const std::shared_ptr<GObject>& child) { AddChildAt(child, numChildren()); }
  // Index clamped to 0..numChildren; a child already here moves to the index.
  void AddChildAt(const std::shared_ptr<GObject>& child, int index);
  // Takes the child out (dispose: also ends it); a child of another component is left alone.
  void RemoveChild(const std::shared_ptr<GObject>& child, bool dispose = false);
  void RemoveChildAt(int index, bool dispose = false);
  void RemoveChildren(bool dispose = false);
  void SetChildIndex(const std::shared_ptr<GObject>& child, int index);

  Controller* GetController(const std::string& name) const;
  Controller* GetControllerAt(int index) const;
  const std::vector<std::unique_ptr<Controller>>& controllers() const { return controllers_; }
  Controller& AddController(const std::string& name, std::vector<std::string> pages);
  Transition* GetTransition(const std::string& name) const;
  const std::vector<std::unique_ptr<Transition>>& transitions() const { return transitions_; }
  Transition& AddTransition(const std::string& name);

  // Disposes the children too.
  void Dispose() override;

  // Called when the package has built the component and its children: bindings look their
  // children up here.
  virtual void ConstructFromResource() {}

 private:
  std::vector<std::shared_ptr<GObject>> children_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  std::vector<std::unique_ptr<Transition>> transitions_;
};

}  // namespace UIPackage
