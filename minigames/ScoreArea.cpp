/*
 * Turns a ball's entry into the trigger into two calls on its game, first the tally of landings,
 * then that ball's own score.
 */
#include "minigames/ScoreArea.h"

#include "minigames/BallGame.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/LayerMask.h"

void ScoreArea::OnTriggerEnter2D(Engine::Collider2D& other) {
  BallGame* game = ballGame.Get();
  Engine::GameObject* ball = other.gameObject();
  int ballLayer = Engine::LayerMask::NameToLayer("ball");
  if (!game || !ball || ballLayer < 0 || ball->layer != ballLayer) return;
  game->AddScore(score, index);
  game->SetBallScore(ball, *this);
}
