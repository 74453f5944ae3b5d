#pragma once
// Short ways for Lua to read and change scene objects and the main camera (Halvorn.ObjectUtil).
// Every operation raises std::invalid_argument when handed no object; the camera operations
// raise std::runtime_error when the scene has no main camera. Main thread only.
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Vector3.h"

namespace Halvorn {

class ObjectUtil {
 public:
  // The target of the last LerpCameraPos step.
  static inline Engine::Vector3 vec3;

  static void SetActive(Engine::GameObject* obj, bool isActice);
  static Engine::Transform* GetTransform(Engine::GameObject* obj);
  // Active itself and through all its parents.
  static bool GetObjectActive(Engine::GameObject* obj);
  // Logs the main camera, then moves it to the world position (x, y, z).
  static void SetCameraPos(float x, float y, float z);
  // World rotation from Euler angles in degrees.
  static void SetObjectRotation(Engine::Transform* trans, float x, float y, float z);
  static Engine::Transform* GetCameraTran();
  // Local position.
  static void SetObjectTransform(Engine::GameObject* obj, float x, float y, float z);
  // Writes the world position to the engine log.
  static void LogPos(Engine::GameObject* obj);
  // One frame of a camera glide towards (x, camera height, z): a deltaTime x 5 share of the way
  // (all of it from a quarter second on); never overshoots.
  static void LerpCameraPos(float x, float z);
  // Logs the sprite and the object's sprite renderer, then sets the renderer's sprite
  // (std::runtime_error when the object has no sprite renderer).
  static void SetTexture(Engine::GameObject* obj, const std::shared_ptr<Engine::Sprite>& sp);
  // Local scale.
  static void SetScale(Engine::GameObject* obj, float x, float y, float z);
  // A new instance of `prefab` under `parent`, with the template's local placement.
  static Engine::GameObject* AttachChild(Engine::GameObject* parent, const Engine::GameObject* prefab);
  static Engine::GameObject* AttachChild(Engine::GameObject* parent, const Engine::GameObjectTemplate* prefab);
  // Destroyed at the end of the frame.
  static void Destroy(Engine::GameObject* obj);
};

// Installs the Lua surface of ObjectUtil; once per process.
void RegisterObjectUtilLua();

}  // namespace Halvorn
