#pragma once
// The sample's mini-game scene: a small pegboard with three outlets, pegs, score areas, a floor
// named "bottom" and a pivot below it, run by a BallGame; and a water-sort bottle. Create builds
// it and plays a short scripted session through the input stand-in: a few free balls, a recorded
// sweep over outlet 0 that is saved as trajectory files, the drop statistics, loading the save
// back, replaying one saved path, and tilting the bottle until it has poured out. It logs as it
// goes and sets `finished` at the end. Main thread only.
#include <cstdint>

#include "minigames/BallGame.h"
#include "minigames/WaterSortLiquidTest.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class BallBoard : public Engine::Component {
 public:
  // A new root object holding the board; `seed` seeds the engine's random source.
  static BallBoard* Create(int32_t seed);
  // The board itself: outlets, pegs, walls, floor, score areas, pivot and templates, under
  // `parent`, driven by the returned BallGame (its fields set, its pool made at its Start).
  static BallGame* BuildBoard(Engine::GameObject& parent);
  static WaterSortLiquidTest* BuildBottle(Engine::GameObject& parent);

  bool finished = false;
  Engine::Ref<BallGame> game;
  Engine::Ref<WaterSortLiquidTest> bottle;

 protected:
  void Start() override;

 private:
  Engine::Routine Session();
  Engine::Routine TiltBottle();
};

// The components the board's templates and Lua add by type name, the 2D physics ones included.
void RegisterMiniGameComponents();
