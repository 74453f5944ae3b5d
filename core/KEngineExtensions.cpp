/*
 * Checks scene objects for components and sets the speed of an animation's default clip, throwing
 * when the clip or its state is absent.
 */
#include "core/KEngineExtensions.h"

#include <stdexcept>

#include "platform/engine/Rigidbody.h"

namespace Halvorn {

bool KEngineExtensions::HasRigidbody(const Engine::GameObject& obj) {
  return obj.GetComponent<Engine::Rigidbody>() != nullptr;
}

bool KEngineExtensions::HasAnimation(const Engine::GameObject& obj) {
  return obj.GetComponent<Engine::Animation>() != nullptr;
}

void KEngineExtensions::SetSpeed(Engine::Animation& anim, float newSpeed) {
  if (!anim.clip()) throw std::runtime_error("KEngineExtensions.SetSpeed: the animation has no default clip");
  // States are found by clip name, so the clip must be checked before this line dereferences it.
  Engine::AnimationState* state = anim[anim.clip()->name];
  if (!state) throw std::runtime_error("KEngineExtensions.SetSpeed: no state for the clip " + anim.clip()->name);
  state->speed = newSpeed;
}

}  // namespace Halvorn
