#pragma once
// The package's wrapper around an engine audio clip (a sound item). Destroying a wrapper whose
// destroy method is Custom hands the clip to CustomDestroyMethod, so its lender gives it back.
#include <functional>
#include <memory>

#include "platform/engine/AudioClip.h"
#include "platform/ui/NTexture.h"

namespace UIPackage {

class NAudioClip {
 public:
  NAudioClip(std::shared_ptr<Engine::AudioClip> clip, DestroyMethod method) : destroyMethod(method), nativeClip(std::move(clip)) {}

  static inline std::function<void(const std::shared_ptr<Engine::AudioClip>&)> CustomDestroyMethod;

  DestroyMethod destroyMethod;
  std::shared_ptr<Engine::AudioClip> nativeClip;

  void Destroy() {
    if (!nativeClip) return;
    auto clip = std::move(nativeClip);
    nativeClip.reset();
    if (destroyMethod == DestroyMethod::Custom && CustomDestroyMethod) CustomDestroyMethod(clip);
  }
  void Reload(std::shared_ptr<Engine::AudioClip> clip, DestroyMethod method) {
    nativeClip = std::move(clip);
    destroyMethod = method;
  }
};

}  // namespace UIPackage
