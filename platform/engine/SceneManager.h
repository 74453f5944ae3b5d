#pragma once
// The active scene and scene loads. There is one scene; loading one destroys (at once) every root
// object not marked DontDestroyOnLoad and renames the scene. Main thread only.
#include <string>

#include "platform/engine/Scene.h"

namespace Engine {

class SceneManager {
 public:
  static Scene& GetActiveScene();
  static void LoadScene(const std::string& name);
};

}  // namespace Engine
