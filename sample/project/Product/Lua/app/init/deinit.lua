-- The game's de-initialisation, run by the soft restart before its tear-down. The restart itself
-- destroys the game root, the pools, the UI, the Lua-driven components' tables, the event table
-- and the Lua environment; what the run's Lua made beyond that (scene objects of its own,
-- sounds, timers and routines) is let go of here, so the next run starts as the first one did.
local deinit = {}

function deinit.Dispose()
  local objects = require("game/owned").Dispose()
  Halvorn.Log.Info("deinit: the game let go of its state ({0} objects)", objects)
end

return deinit
