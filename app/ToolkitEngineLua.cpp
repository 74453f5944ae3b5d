/*
 * Publishes a set of engine value, texture, sprite, material, collider and camera types to Lua
 * under "Engine." names. The general engine registration runs first, then each class is described
 * by a chain of calls that binds its members; Texture comes before Texture2D, and Collider before
 * the box and sphere that name it as their base. Fields bind a data member directly, while
 * properties are given only a getter here. One once-flag guards the whole pass, so later calls do
 * nothing.
 */
#include "app/ToolkitEngineLua.h"

#include <mutex>

#include "platform/engine/BoxCollider.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SphereCollider.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Class.h"
#include "platform/lua/EngineLua.h"

namespace Halvorn {

void RegisterToolkitEngineLua() {
  // Callers that arrive during the first call wait until it is finished. If registration throws,
  // the flag stays unset and the next call runs the whole body again.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine;
    // Goes first because the classes below name Object and Component as bases, and neither is
    // registered in this function.
    Lua::RegisterEngineLua();
    Lua::Class<Rect>("Engine.Rect")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
    Lua::Class<Texture>("Engine.Texture")
        .Base<Object>()
        .Property("width", &Texture::width)
        .Property("height", &Texture::height);
    Lua::Class<Texture2D>("Engine.Texture2D").Base<Texture>();
    Lua::Class<Sprite>("Engine.Sprite")
        .Base<Object>()
        .Property("texture", [](const Sprite& s) { return s.texture(); })
        .Property("rect", [](const Sprite& s) { return s.rect(); })
        .Property("pivot", &Sprite::pivot)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
    Lua::Class<Shader>("Engine.Shader").Base<Object>();
    Lua::Class<Material>("Engine.Material")
        .Base<Object>()
        .Property("shaderName", [](const Material& m) { return m.shaderName(); })
        .Field("renderQueue", &Material::renderQueue);
    // Has no Object base, unlike the textures and sprites. The collider is read through Get(), so
    // Lua is handed the object and not the reference that holds it.
    Lua::Class<RaycastHit>("Engine.RaycastHit")
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Property("collider", [](const RaycastHit& h) { return h.collider.Get(); });
    Lua::Class<Collider>("Engine.Collider").Base<Component>();
    Lua::Class<BoxCollider>("Engine.BoxCollider")
        .Base<Collider>()
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    Lua::Class<SphereCollider>("Engine.SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    Lua::Class<Camera>("Engine.Camera")
        .Base<Component>()
        .StaticProperty("main", &Camera::main)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize);
  });
}

}  // namespace Halvorn
