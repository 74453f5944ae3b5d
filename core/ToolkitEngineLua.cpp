/*
 * Makes ray-cast hits, colliders and cameras usable from Lua by binding their members under Engine
 * names. The whole registration runs once under a flag, so repeated or simultaneous calls are
 * harmless, and a simultaneous caller waits until it is complete. The engine's own surface goes
 * first, then each base class before the classes derived from it.
 */
#include "core/ToolkitEngineLua.h"

#include <mutex>

#include "platform/engine/BoxCollider.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SphereCollider.h"
#include "platform/lua/Class.h"
#include "platform/lua/EngineLua.h"

namespace Halvorn {

void RegisterToolkitEngineLua() {
  static std::once_flag once;
  // If the registration throws, the flag stays unset and the next call runs all of it again from
  // the start.
  std::call_once(once, [] {
    using namespace Engine;
    Lua::RegisterEngineLua();
    Lua::Class<RaycastHit>("Engine.RaycastHit")
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Property("collider", [](const RaycastHit& h) { return h.collider.Get(); });
    // Binds no members of its own; it is here as the base that the box and sphere classes name.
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
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Property("isOverlay", [](const Camera& c) { return c.renderType == CameraRenderType::Overlay; })
        .Property("cameraStack", [](const Camera& c) {
          // Each read builds a new list in stack order, so changing the list in Lua leaves the
          // camera's stack as it was.
          std::vector<Camera*> out;
          for (auto& s : c.cameraStack) out.push_back(s.Get());
          return out;
        })
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint);
  });
}

}  // namespace Halvorn
