-- A pool made from Lua: the creating routine hands over its template at once and, one frame
-- later, the pool itself.
local Log = require "game/log"

local pools = {}

function pools.Start()
  local manager = Halvorn.ObjectPoolManager.Instance
  local creating = manager:CreatePool("barns", 1, "prefabs/house")
  Log.Info("pools: the barn pool is made from the template {0}", creating.Current.name)
  local co = coroutine.create(function()
    while not manager:IsExistPool("barns") do await(Engine.Task.DelayFrame(1)) end
    local pool = creating.Current
    Log.Info("pools: the routine handed over the pool {0} with {1} parked", pool.poolName, pool.availableCount)
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return pools
