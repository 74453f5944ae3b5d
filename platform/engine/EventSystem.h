#pragma once
// The engine's UI event system: raycasters (UI graphics of a canvas, 3D colliders seen by a
// camera) report what lies under a pointer, the results are ranked together, and a pointer's
// press, release, click and drag go to the handlers on the first hit object or its parents. A
// click is a release over the object that took the press, unless a drag cleared it. Main thread only.
#include <climits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/PointerEventData.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class Camera;
}

namespace Engine::EventSystems {

class BaseRaycaster;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  BaseRaycaster* module = nullptr;
  float distance = 0.f;
  float index = 0.f;  // its place in its raycaster's results
  int depth = 0;      // draw depth of a UI graphic (later drawn: deeper)
  int sortingLayer = 0;  // a sorting layer id
  int sortingOrder = 0;
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  bool isValid() const { return gameObject && module; }
};

// Handlers: components on the hit object (or a parent) that take pointer events.
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// A drag goes to the nearest object (from the pressed one up) with a drag handler: its begin-drag
// and drag handlers once the pointer has moved far enough, its end-drag handlers on release.
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class BaseRaycaster : public Component {
 public:
  // Appends what lies under the event's position.
  virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
  virtual Camera* eventCamera() const { return nullptr; }
  virtual int sortOrderPriority() const { return INT_MIN; }
  virtual int renderOrderPriority() const { return INT_MIN; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Hits the raycast-target graphics of the canvas on its object whose rectangle holds the point
// and whose own filter lets it through; ranked by the canvas's sorting layer and order.
class GraphicRaycaster : public BaseRaycaster {
 public:
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
};

// Hits the 3D colliders along the ray of its camera through the point, nearest first, within the
// camera's clip range and eventMask. Its results carry sorting layer 0 and order 0.
class PhysicsRaycaster : public BaseRaycaster {
 public:
  int32_t eventMask = ~0;
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
  Camera* eventCamera() const override;
};

class EventSystem : public Component {
 public:
  // The enabled event system, or none.
  static EventSystem* current();

  // Every active raycaster's results, ranked: the first is what the pointer is over.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
  // Whether `a` ranks before `b`.
  static bool RanksBefore(const RaycastResult& a, const RaycastResult& b);

  // The input module's pointer handling: a press, moves, then a release, at screen positions.
  // A move of at least pixelDragThreshold from the press starts a drag; once a drag starts the
  // pressed object gets its release at once and the press no longer counts as a click.
  void PointerDown(int pointerId, Vector2 position);
  void PointerMove(int pointerId, Vector2 position);
  void PointerUp(int pointerId, Vector2 position);
  int pixelDragThreshold = 10;
  // The first ranked hit of the last raycast, none when nothing was hit.
  GameObject* lastHit() const { return lastHit_.Get(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Press {
    int pointerId = 0;
    Ref<GameObject> pressed;
    Ref<GameObject> clickTarget;
    Ref<GameObject> dragTarget;
    Vector2 pressPosition;
    PointerEventData data;
  };
  GameObject* Hit(int pointerId, Vector2 position, PointerEventData& data);
  // The pointer's press, or end(); found again after any handler call, which may change presses_.
  std::vector<Press>::iterator FindPress(int pointerId);
  std::vector<Press> presses_;
  std::vector<RaycastResult> results_;
  Ref<GameObject> lastHit_;
};

}  // namespace Engine::EventSystems
