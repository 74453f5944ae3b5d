/*
 * Assigns sorting layers and orders to renderers found by walking the object's children. Orders
 * are remembered by texture name in a static table, so a texture first met on one object keeps its
 * recorded order on the others.
 */
#include "city/grid/DepthForCamera.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SortingLayer.h"
#include "platform/engine/SpriteRenderer.h"

namespace Halvorn::City {

std::string DepthForCamera::Layer() const { return Engine::SortingLayer::IDToName(LayerId); }

void DepthForCamera::SetLayer(const std::string& name) { LayerId = Engine::SortingLayer::NameToID(name); }

void DepthForCamera::CollectRenderers() {
  for (Engine::Renderer* r : gameObject()->GetComponentsInChildren<Engine::Renderer>(true))
    r->SetSortingLayerName(kSortingLayer);
}

void DepthForCamera::SetOrder(int32_t order) {
  for (Engine::SpriteRenderer* r : gameObject()->GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
    // Sprites without a texture have no name to look up and are skipped, layer included.
    if (!r->sprite || !r->sprite->texture()) continue;
    const std::string& t = r->sprite->texture()->name;
    auto it = std::find_if(order_list.begin(), order_list.end(),
                           [&](const order_item& i) { return i.alter_name == t && i.shader_name == t; });
    if (it != order_list.end()) {
      // An explicit order applies to this renderer only; the texture's record stays as it was.
      r->sortingOrder = order == -1 ? it->order : order;
    } else {
      const int32_t given = order == -1 ? spritemap_start_index + spritemap_cur_index : order;
      r->sortingOrder = given;
      order_list.push_back({t, t, given});
      // Advances for explicit orders too: after two recorded textures, the next automatic order is
      // -1000 + 2 = -998.
      ++spritemap_cur_index;
    }
    r->SetSortingLayerName(kSortingLayer);
  }
}

Engine::Routine DepthForCamera::SetCanvasOverride(Engine::Component* /*canvas*/) {
  co_yield Engine::WaitForEndOfFrame{};
}

}  // namespace Halvorn::City
