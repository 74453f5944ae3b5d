#pragma once
// The package's texture wrapper around an engine texture. Disposing it lets go of the wrapper's
// hold on the texture; the destroy method says whose the texture is (Custom: whoever lent it,
// who gives it back its own way).
#include <memory>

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

 private:
  std::shared_ptr<Engine::Texture2D> nativeTexture_;
  bool disposed_ = false;
};

}  // namespace UIPackage
