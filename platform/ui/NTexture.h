#pragma once
// The package's texture wrapper around an engine texture. Disposing it lets go of the wrapper's
// hold on the texture; the destroy method says whose the texture is (Custom: whoever lent it,
// who gives it back its own way).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace UIPackage {

enum class DestroyMethod { Destroy, Unload, None, Custom };

class NTexture {
 public:
  explicit NTexture(std::shared_ptr<Engine::Texture2D> texture, DestroyMethod method = DestroyMethod::Destroy)
      : destroyMethod(method), nativeTexture_(std::move(texture)) {}

  const std::shared_ptr<Engine::Texture2D>& nativeTexture() const { return nativeTexture_; }
  int width() const { return nativeTexture_ ? nativeTexture_->width() : 0; }
  int height() const { return nativeTexture_ ? nativeTexture_->height() : 0; }
  bool disposed() const { return disposed_; }
  DestroyMethod destroyMethod;

  void Dispose() {
    if (disposed_) return;
    disposed_ = true;
    nativeTexture_.reset();
  }

  // The atlas the texture was loaded as (set by whoever loads it).
  std::string atlasName;
  // The package lets go of the texture (its package's assets are unloaded): the handlers run
  // with the wrapper; one that unloads it gives the engine texture back its own way.
  std::vector<std::function<void(NTexture&)>> onRelease;
  void Release() {
    const auto handlers = onRelease;
    for (const auto& h : handlers)
      if (h) h(*this);
  }
  // Without its engine texture until Reload.
  bool unloaded() const { return unloaded_; }
  void Unload() {
    unloaded_ = true;
    nativeTexture_.reset();
  }
  void Reload(std::shared_ptr<Engine::Texture2D> texture) {
    nativeTexture_ = std::move(texture);
    unloaded_ = false;
  }

 private:
  std::shared_ptr<Engine::Texture2D> nativeTexture_;
  bool disposed_ = false;
  bool unloaded_ = false;
};

}  // namespace UIPackage
