-- A Lua class that lives on a scene object through a Lua-driven component.
local Log = require "game/log"

local Windmill = {}
Windmill.__index = Windmill

function Windmill.New(component)
  return setmetatable({ turns = 0 }, Windmill)
end

function Windmill:Awake(component)
  self.go = component.gameObject
  Log.Info("windmill: awake on {0}", self.go.name)
end

function Windmill:Start()
  Log.Debug("windmill: start")
end

function Windmill:Update()
  self.turns = self.turns + 1
  if self.turns == 30 then
    Log.Debug("windmill: 30 turns")
  end
end

function Windmill:OnDestroy(component)
  Log.Info("windmill: destroyed after {0} turns", self.turns)
end

return Windmill
