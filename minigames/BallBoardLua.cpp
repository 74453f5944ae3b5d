// Lua surface of the sample's mini-game board. BallGame and the bottle are scene components
// without a Lua surface of their own; Lua only starts the board and reads whether it is done.
#include "minigames/BallBoardLua.h"

#include "minigames/BallBoard.h"
#include "platform/lua/Class.h"

void RegisterBallBoardLua() {
  RegisterMiniGameComponents();
  Lua::Class<BallBoard>("BallBoard")
      .Base<Engine::Component>()
      .StaticMethod("Create", &BallBoard::Create)
      .Property("finished", [](const BallBoard& b) { return b.finished; });
}
