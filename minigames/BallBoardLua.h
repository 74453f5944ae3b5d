#pragma once
// Registers the Lua class "BallBoard" and the mini-game component types.
void RegisterBallBoardLua();
