-- A per-frame function driven by a Lua coroutine that awaits the engine's frame delay.
local Log = require "game/log"
local owned = require "game/owned"

local ticker = {}

function ticker.Start(onFrame)
  local stopped = false
  owned.Stop(function() stopped = true end)
  local co = coroutine.create(function()
    Log.Debug("ticker: waiting 10 frames")
    await(Engine.Task.DelayFrame(10))
    Log.Info("ticker: 10 frames passed, now ticking every frame")
    local frame = 10
    while not stopped do
      await(Engine.Task.DelayFrame(1))
      if stopped then break end
      frame = frame + 1
      onFrame(frame)
    end
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return ticker
