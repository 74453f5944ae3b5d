/*
 * Turns pointer positions into calls on handler components. Raycasters and event systems list
 * themselves while enabled; a raycast gathers hits from the listed raycasters into one list and
 * sorts it, and the front entry is the object under the pointer. PointerDown records a press with
 * the objects found for release, click and drag, PointerMove turns that press into a drag, and
 * PointerUp removes it and delivers what is left. Handlers may call back into the system, so
 * presses are looked up again or held as local copies around those calls.
 */
#include "platform/engine/EventSystem.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Physics.h"

namespace Engine::EventSystems {

namespace {

std::vector<BaseRaycaster*>& Raycasters() {
  static std::vector<BaseRaycaster*> raycasters;
  return raycasters;
}

std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// The first component of type H on the object or its parents, and the object that carries it.
template <class H>
H* HandlerOf(GameObject* start, GameObject** owner) {
  for (GameObject* o = start; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr) {
    for (Component* c : o->GetAllComponents()) {
      auto* h = dynamic_cast<H*>(c);
      // A disabled handler is passed over and the climb goes on, so a parent's handler can take
      // the event in its place.
      if (h && c->isActiveAndEnabled()) {
        if (owner) *owner = o;
        return h;
      }
    }
  }
  return nullptr;
}

// Every active and enabled component of type H on the object itself, in component order. Held
// by handle: a handler may disable or destroy the ones after it.
template <class H, class F>
void OnEach(GameObject* target, F&& call) {
  if (!target) return;
  std::vector<Ref<Component>> components;
  for (Component* c : target->GetAllComponents()) components.emplace_back(c);
  for (const Ref<Component>& c : components)
    if (auto* h = dynamic_cast<H*>(c.Get()); h && c->isActiveAndEnabled()) call(*h);
}

}  // namespace

void BaseRaycaster::OnEnable() { Raycasters().push_back(this); }
// The list holds raw pointers, so a raycaster has to leave it here before it goes away.
void BaseRaycaster::OnDisable() { std::erase(Raycasters(), this); }

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
  auto* canvas = GetComponent<UI::Canvas>();
  if (!canvas) return;
  // Graphics in drawing order: later ones lie on top (deeper).
  std::vector<UI::Graphic*> graphics = gameObject()->GetComponentsInChildren<UI::Graphic>();
  std::vector<std::pair<int, UI::Graphic*>> hits;
  for (size_t i = 0; i < graphics.size(); ++i) {
    UI::Graphic* g = graphics[i];
    // Graphics under a nested canvas come back from the child search too; the canvas comparison
    // leaves them to that canvas's own raycaster.
    if (!g->isActiveAndEnabled() || !g->raycastTarget || g->canvas() != canvas) continue;
    const Rect r = g->screenRect();
    const Vector2 p = eventData.position;
    if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) continue;
    if (!g->IsRaycastLocationValid(p, eventCamera())) continue;
    // The index counts every graphic found, including skipped ones. With three graphics where only
    // 0 and 2 are hit, the depths are 0 and 2, and the sort below puts 2 first.
    hits.emplace_back(static_cast<int>(i), g);
  }
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, g] : hits) {
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.module = this;
    // The list is shared by all raycasters of one RaycastAll, so the index goes on from the
    // results already in it. The distance stays 0 for graphics.
    r.index = static_cast<float>(resultAppendList.size());
    r.depth = depth;
    r.sortingLayer = canvas->sortingLayerID();
    r.sortingOrder = canvas->sortingOrder;
    r.screenPosition = eventData.position;
    r.worldPosition = g->transform()->position();
    resultAppendList.push_back(r);
  }
}

int GraphicRaycaster::sortOrderPriority() const { return INT_MIN; }
int GraphicRaycaster::renderOrderPriority() const { return INT_MIN; }

Camera* PhysicsRaycaster::eventCamera() const { return GetComponent<Camera>(); }

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) {
  Camera* cam = eventCamera();
  if (!cam) return;
  const Ray ray = cam->ScreenPointToRay(Vector3(eventData.position.x, eventData.position.y, 0.f));
  const float range = cam->farClipPlane - cam->nearClipPlane;
  // A collider must pass both masks: what the camera does not draw cannot be hit, whatever
  // eventMask says. The range is the depth between the clip planes, so planes at 1 and 101 give
  // 100.
  auto hits = Physics::RaycastAll(ray.origin, ray.direction, range, eventMask & cam->cullingMask);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& h : hits) {
    RaycastResult r;
    r.gameObject = h.collider->gameObject();
    r.module = this;
    r.distance = h.distance;
    r.index = static_cast<float>(resultAppendList.size());
    r.worldPosition = h.point;
    r.worldNormal = h.normal;
    r.screenPosition = eventData.position;
    resultAppendList.push_back(r);
  }
}

// The system enabled earliest is current; when it is disabled, the next one in the list takes
// over.
EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().front(); }
void EventSystem::OnEnable() { Systems().push_back(this); }
void EventSystem::OnDisable() { std::erase(Systems(), this); }

bool EventSystem::RanksBefore(const RaycastResult& a, const RaycastResult& b) {
  if (a.module != b.module) {
    Camera* ca = a.module->eventCamera();
    Camera* cb = b.module->eventCamera();
    // Camera depth decides only when both raycasters have a camera. A graphic raycaster has none
    // here, so graphics against colliders fall through to the priorities and sorting values below.
    if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
    if (a.module->sortOrderPriority() != b.module->sortOrderPriority())
      return a.module->sortOrderPriority() > b.module->sortOrderPriority();
    if (a.module->renderOrderPriority() != b.module->renderOrderPriority())
      return a.module->renderOrderPriority() > b.module->renderOrderPriority();
  }
  // Layers rank by their place in the layer list, which their ids follow here.
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // Depths are draw positions within one canvas, so they mean nothing between two raycasters. A
  // graphic and a collider 5 units away, both on layer 0 and order 0, go on to distance, where the
  // graphic's 0 beats 5.
  if (a.depth != b.depth && a.module == b.module) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults) {
  raycastResults.clear();
  auto raycasters = Raycasters();  // a handler may enable or disable one
  for (BaseRaycaster* r : raycasters)
    if (r->isActiveAndEnabled()) r->Raycast(eventData, raycastResults);
  std::stable_sort(raycastResults.begin(), raycastResults.end(), &EventSystem::RanksBefore);
}

GameObject* EventSystem::Hit(int pointerId, Vector2 position, PointerEventData& data) {
  data.pointerId = pointerId;
  data.position = position;
  RaycastAll(data, results_);
  // Stored by handle, since the hit object may be destroyed before lastHit() is asked for.
  lastHit_ = results_.empty() ? Ref<GameObject>() : Ref<GameObject>(results_.front().gameObject);
  return lastHit_.Get();
}

std::vector<EventSystem::Press>::iterator EventSystem::FindPress(int pointerId) {
  return std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
}

void EventSystem::PointerDown(int pointerId, Vector2 position) {
  // A pointer has at most one press: a second down without an up drops the earlier press and sends
  // it no release.
  std::erase_if(presses_, [&](const Press& p) { return p.pointerId == pointerId; });
  Press press;
  GameObject* hit = Hit(pointerId, position, press.data);
  press.pointerId = pointerId;
  GameObject* owner = nullptr;
  if (auto* h = HandlerOf<IPointerDownHandler>(hit, &owner)) {
    press.pressed = owner;
    h->OnPointerDown(press.data);
  }
  owner = nullptr;
  if (HandlerOf<IPointerClickHandler>(hit, &owner)) press.clickTarget = owner;
  // With no press handler the click target counts as the pressed object, so a release handler on
  // it or its parents is still called.
  if (!press.pressed) press.pressed = press.clickTarget;
  owner = nullptr;
  if (HandlerOf<IDragHandler>(hit, &owner)) press.dragTarget = owner;
  press.pressPosition = position;
  // Added last, after OnPointerDown has run: the handler may change presses_ while this press is
  // still a local.
  presses_.push_back(std::move(press));
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
  auto it = FindPress(pointerId);
  if (it == presses_.end()) return;
  it->data.position = position;
  if (!it->dragTarget) return;
  if (!it->data.dragging) {
    const Vector2 moved = position - it->pressPosition;
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Squared lengths avoid a root. With a threshold of 10, a move of (6, 7) gives 85 < 100 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if (moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    // A handler may press, release or destroy anything: work on copies of what it may touch.
    Ref<GameObject> target = it->dragTarget;
    Ref<GameObject> pressed = it->pressed;
    // Set before any handler runs, so a nested move of this pointer does not begin the drag a
    // second time.
    it->data.dragging = true;
    PointerEventData data = it->data;
    if (pressed && pressed.Get() != target.Get()) {
      // The drag takes the pointer from another object: that one is released, and no click follows.
      it->pressed = {};
      it->clickTarget = {};
      if (auto* h = HandlerOf<IPointerUpHandler>(pressed.Get(), nullptr)) h->OnPointerUp(data);
      data.eligibleForClick = false;
    }
    OnEach<IBeginDragHandler>(target.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    it = FindPress(pointerId);
    if (it == presses_.end()) return;
    // Writes back what the handlers changed in the event data. The same move then goes on to
    // OnDrag, so a begin is followed at once by a first drag.
    it->data = data;
  }
  PointerEventData data = it->data;
  Ref<GameObject> target = it->dragTarget;
  OnEach<IDragHandler>(target.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
  it = FindPress(pointerId);
  if (it != presses_.end()) it->data = data;
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
  auto it = FindPress(pointerId);
  if (it == presses_.end()) return;
  Press press = std::move(*it);
  // Taken out before any handler runs, so a nested release of the same pointer finds no press and
  // does nothing.
  presses_.erase(it);
  GameObject* hit = Hit(pointerId, position, press.data);
  if (press.pressed)
    if (auto* h = HandlerOf<IPointerUpHandler>(press.pressed.Get(), nullptr)) h->OnPointerUp(press.data);
  GameObject* owner = nullptr;
  auto* click = HandlerOf<IPointerClickHandler>(hit, &owner);
  // The click handler is searched again from what lies under the pointer now, and its object must
  // be the one recorded at the press. Pressing on one child of a button and releasing on another
  // still clicks, as both lead up to the same owner.
  if (click && press.clickTarget && owner == press.clickTarget.Get() && press.data.eligibleForClick)
    click->OnPointerClick(press.data);
  if (press.data.dragging) {
    press.data.dragging = false;
    OnEach<IEndDragHandler>(press.dragTarget.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(press.data); });
  }
}

}  // namespace Engine::EventSystems
