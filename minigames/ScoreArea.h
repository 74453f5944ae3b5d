#pragma once
// A landing zone (a trigger): a ball on the layer "ball" that enters it lands with its score.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Physics2D.h"

class BallGame;

class ScoreArea : public Engine::Component, public Engine::ContactReceiver2D {
 public:
  int32_t score = 0;
  int32_t index = 0;
  Engine::Ref<BallGame> ballGame;

  void OnTriggerEnter2D(Engine::Collider2D& other) override;
};
