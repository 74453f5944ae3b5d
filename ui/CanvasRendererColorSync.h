#pragma once
// Each frame draws its graphic in the colour another graphic is drawn in.
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

class CanvasRendererColorSync : public Engine::Component {
 public:
  Engine::Ref<Engine::UI::Graphic> target;
  Engine::Ref<Engine::UI::Graphic> graphic;

 protected:
  void Start() override { graphic = GetComponent<Engine::UI::Graphic>(); }
  void Update() override;
};
