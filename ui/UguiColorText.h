#pragma once
// A karaoke-style sweep over an engine UI text: its material (a copy of `mat`) gets the text's
// place and lines once laid out, then the sweep rate `ktv` each frame.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Routine.h"

class UguiColorText : public Engine::Component {
 public:
  float ktv = 0.f;
  std::shared_ptr<Engine::Material> mat;
  bool play = false;

  Engine::Routine init();

 protected:
  void Start() override;
  void Update() override;
};
