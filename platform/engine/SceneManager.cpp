/*
 * Keeps one scene object for the whole process; a load empties and renames it, so references to it
 * stay valid.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"

namespace Engine {

Scene& SceneManager::GetActiveScene() {
  static Scene* scene = new Scene;  // lives as long as the process
  return *scene;
}

void SceneManager::LoadScene(const std::string& name) {
  Scene& scene = GetActiveScene();
  Lifecycle::Scope scope;
  // Walks a copy of the list, as destroying roots may change the original.
  for (GameObject* root : scene.GetRootGameObjects())
    if (!root->IsDestroyed() && !root->isDontDestroyOnLoad()) Object::DestroyImmediate(root);
  scene.name_ = name;
}

}  // namespace Engine
