/*
 * Passes a ball's contacts to its BallGame and rolls the ball off the floor. Peg contacts are
 * counted and kicked before the general record is made.
 */
#include "minigames/BallCollisionDetector.h"

#include "minigames/BallGame.h"
#include "platform/engine/Rigidbody2D.h"

void BallCollisionDetector::OnCollisionEnter2D(const Engine::Collision2D& collision) {
  BallGame* game = ballGame.Get();
  Engine::GameObject* other = collision.gameObject();
  if (!game || !other) return;
  Engine::GameObject* ball = gameObject();
  if (other->name == "Circle1" || other->name == "Circle2") {
    game->OnBallCollision(ball, other);
    game->OnCollisionAddForce(ball, other);
  }
  game->RecordBallCollision(ball, other);
  if (other->name == "bottom") {
    if (auto* rb = GetComponent<Engine::Rigidbody2D>()) {
      // Sends the ball left, toward the gap under the left wall.
      rb->SetVelocity({-4.f, 0.f});
      rb->SetAngularVelocity(200.f);
    }
  }
}
