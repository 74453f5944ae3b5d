/*
 * Remembers the emitter ids it is given and passes them to the engine at once when active, and
 * again at every enabling, so emitters given earlier still take effect.
 */
#include "platform/audio/Listener.h"

#include "platform/audio/Emitter.h"
#include "platform/audio/SoundEngine.h"

namespace AudioEngine {

void Listener::StartListeningToEmitter(Emitter* emitter) {
  if (!emitter) return;
  emitters_.push_back(emitter->id());
  if (isActiveAndEnabled()) Current().SetListener(Emitter::IdOf(gameObject()), listenerId, emitter->id(), isDefaultListener);
}

void Listener::OnEnable() {
  for (GameObjectID e : emitters_) Current().SetListener(Emitter::IdOf(gameObject()), listenerId, e, isDefaultListener);
}

}  // namespace AudioEngine
