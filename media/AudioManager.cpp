/*
 * Defines the single static instance and points the shared pointer at it, so callers need no
 * set-up.
 */
#include "media/AudioManager.h"

namespace Halvorn {

namespace {
AudioManager g_audioManager;
}

AudioManager* AudioManager::audioManager = &g_audioManager;

}  // namespace Halvorn
