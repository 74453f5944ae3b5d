#include "platform/engine/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace Engine {

Camera* Camera::main() {
  for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
    for (Camera* c : root->GetComponentsInChildren<Camera>())
      if (c->isActiveAndEnabled() && c->gameObject()->CompareTag(MainCameraTag)) return c;
  return nullptr;
}

std::string Camera::ToString() const { return (gameObject() ? gameObject()->name : std::string()) + " (Camera)"; }

}  // namespace Engine
