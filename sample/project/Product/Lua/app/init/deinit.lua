-- The game's de-initialisation, run by the soft restart before the tear-down.
local deinit = {}

function deinit.Dispose()
  Halvorn.Log.Info("deinit: the game let go of its state")
end

return deinit
