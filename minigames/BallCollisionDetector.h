#pragma once
// On each ball: hands the ball's contacts to its BallGame.
#include "platform/engine/Component.h"
#include "platform/engine/Physics2D.h"

class BallGame;

class BallCollisionDetector : public Engine::Component, public Engine::ContactReceiver2D {
 public:
  Engine::Ref<BallGame> ballGame;

  void OnCollisionEnter2D(const Engine::Collision2D& collision) override;
};
