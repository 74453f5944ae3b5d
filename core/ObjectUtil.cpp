#include "core/ObjectUtil.h"

#include <stdexcept>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Time.h"

namespace Halvorn {

namespace {

template <class T>
T* Required(T* obj, const char* operation) {
  if (!obj) throw std::invalid_argument(std::string("ObjectUtil.") + operation + ": no object");
  return obj;
}

Engine::Camera* MainCamera(const char* operation) {
  Engine::Camera* camera = Engine::Camera::main();
  if (!camera) throw std::runtime_error(std::string("ObjectUtil.") + operation + ": the scene has no main camera");
  return camera;
}

}  // namespace

void ObjectUtil::SetActive(Engine::GameObject* obj, bool isActice) { Required(obj, "SetActive")->SetActive(isActice); }

Engine::Transform* ObjectUtil::GetTransform(Engine::GameObject* obj) { return Required(obj, "GetTransform")->transform(); }

bool ObjectUtil::GetObjectActive(Engine::GameObject* obj) { return Required(obj, "GetObjectActive")->activeInHierarchy(); }

void ObjectUtil::SetCameraPos(float x, float y, float z) {
  Engine::Camera* camera = MainCamera("SetCameraPos");
  Engine::EngineLog::Log(camera->ToString());
  camera->transform()->SetPosition({x, y, z});
}

void ObjectUtil::SetObjectRotation(Engine::Transform* trans, float x, float y, float z) {
  Required(trans, "SetObjectRotation")->SetRotation(Engine::Quaternion::Euler(x, y, z));
}

Engine::Transform* ObjectUtil::GetCameraTran() { return MainCamera("GetCameraTran")->transform(); }

void ObjectUtil::SetObjectTransform(Engine::GameObject* obj, float x, float y, float z) {
  Required(obj, "SetObjectTransform")->transform()->SetLocalPosition({x, y, z});
}

void ObjectUtil::LogPos(Engine::GameObject* obj) {
  Engine::EngineLog::Log(Required(obj, "LogPos")->transform()->position().ToString());
}

void ObjectUtil::LerpCameraPos(float x, float z) {
  Engine::Transform* camera = MainCamera("LerpCameraPos")->transform();
  const Engine::Vector3 position = camera->position();
  vec3 = {x, position.y, z};
  const float t = Engine::Mathf::Clamp01(Engine::Time::deltaTime * 5.f);
  camera->SetPosition(position + (vec3 - position) * t);
}

void ObjectUtil::SetTexture(Engine::GameObject* obj, const std::shared_ptr<Engine::Sprite>& sp) {
  auto* renderer = Required(obj, "SetTexture")->GetComponent<Engine::SpriteRenderer>();
  Engine::EngineLog::Log(sp ? sp->name + " (Sprite)" : std::string("Null"));
  Engine::EngineLog::Log(renderer ? obj->name + " (SpriteRenderer)" : std::string("Null"));
  if (!renderer) throw std::runtime_error("ObjectUtil.SetTexture: " + obj->name + " has no sprite renderer");
  renderer->sprite = sp;
}

void ObjectUtil::SetScale(Engine::GameObject* obj, float x, float y, float z) {
  Required(obj, "SetScale")->transform()->SetLocalScale({x, y, z});
}

Engine::GameObject* ObjectUtil::AttachChild(Engine::GameObject* parent, const Engine::GameObject* prefab) {
  Required(parent, "AttachChild");
  Required(prefab, "AttachChild");
  return Engine::Object::Instantiate(*prefab, parent->transform(), false).Get();
}

Engine::GameObject* ObjectUtil::AttachChild(Engine::GameObject* parent, const Engine::GameObjectTemplate* prefab) {
  Required(parent, "AttachChild");
  return Required(prefab, "AttachChild")->Instantiate(parent->transform(), false).Get();
}

void ObjectUtil::Destroy(Engine::GameObject* obj) { Engine::Object::Destroy(Required(obj, "Destroy")); }

}  // namespace Halvorn
