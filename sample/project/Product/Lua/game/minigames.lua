-- The mini-games: a pegboard session (free balls, a recorded sweep saved as trajectory files,
-- loading and replaying one) and a water-sort bottle tilted until it has poured out. The board
-- logs what happens; this module only starts it and reports when it is done.
local Log = require "game/log"
local owned = require "game/owned"

local minigames = {}

function minigames.Start(seed)
  local board = BallBoard.Create(seed)
  owned.Object(board.gameObject)  -- the pegboard, its balls and the bottle
  Log.Info("minigames: the pegboard session starts")
  local co = coroutine.create(function()
    while not IsNull(board) and not board.finished do
      await(Engine.Task.DelayFrame(1))
    end
    Log.Info("minigames: the pegboard session is done")
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
  return board
end

return minigames
