#pragma once
// A shape (empty, rectangle, ellipse), or the holder of an engine object set with SetNativeObject.
#include <memory>
#include <string>

#include "platform/ui/GObject.h"
#include "platform/ui/GoWrapper.h"

namespace UIPackage {

class GGraph : public GObject {
 public:
  const char* kind() const override { return "graph"; }
  std::string shape = "empty";
  std::string fillColor = "#FFFFFF";
  void DrawRect(float width, float height, std::string color) {
    SetSize(width, height);
    shape = "rect";
    fillColor = std::move(color);
  }
  const std::shared_ptr<GoWrapper>& nativeObject() const { return nativeObject_; }
  void SetNativeObject(std::shared_ptr<GoWrapper> wrapper) { nativeObject_ = std::move(wrapper); }
  // Disposing the holder destroys the engine object it shows, as the UI runtime does.
  void Dispose() override {
    if (nativeObject_ && nativeObject_->wrapTarget()) Engine::Object::Destroy(nativeObject_->wrapTarget());
    nativeObject_.reset();
    GObject::Dispose();
  }

 private:
  std::shared_ptr<GoWrapper> nativeObject_;
};

}  // namespace UIPackage
