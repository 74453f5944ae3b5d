// Lua surface of ObjectUtil (Halvorn.ObjectUtil): every member, and the glide target vec3.
#include "core/ObjectUtil.h"
#include "core/ToolkitEngineLua.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterObjectUtilLua() {
  RegisterToolkitEngineLua();
  using Engine::GameObject;
  Lua::Class<ObjectUtil>("Halvorn.ObjectUtil")
      .StaticField("vec3", &ObjectUtil::vec3)
      .StaticMethod("SetActive", &ObjectUtil::SetActive)
      .StaticMethod("GetTransform", &ObjectUtil::GetTransform)
      .StaticMethod("GetObjectActive", &ObjectUtil::GetObjectActive)
      .StaticMethod("SetCameraPos", &ObjectUtil::SetCameraPos)
      .StaticMethod("SetObjectRotation", &ObjectUtil::SetObjectRotation)
      .StaticMethod("GetCameraTran", &ObjectUtil::GetCameraTran)
      .StaticMethod("SetObjectTransform", &ObjectUtil::SetObjectTransform)
      .StaticMethod("LogPos", &ObjectUtil::LogPos)
      .StaticMethod("LerpCameraPos", &ObjectUtil::LerpCameraPos)
      .StaticMethod("SetTexture", &ObjectUtil::SetTexture)
      .StaticMethod("SetScale", &ObjectUtil::SetScale)
      .StaticMethod("AttachChild",
                    [](GameObject* parent, const GameObject* prefab) { return ObjectUtil::AttachChild(parent, prefab); })
      .StaticMethod("AttachChild", [](GameObject* parent, const Engine::GameObjectTemplate* prefab) {
        return ObjectUtil::AttachChild(parent, prefab);
      })
      .StaticMethod("Destroy", &ObjectUtil::Destroy);
}

}  // namespace Halvorn
