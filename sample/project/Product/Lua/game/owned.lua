-- What this run built and the soft restart's own tear-down does not reach: scene objects made by
-- Lua, and things to stop. The game's de-initialisation ("app/init/deinit") lets go of them, so
-- the next run starts from the state the first one had.
local owned = { objects = {}, stops = {} }

-- Keeps a scene object (or a component's object) to destroy at the end of the run.
function owned.Object(go)
  table.insert(owned.objects, go)
  return go
end

-- Keeps a function to call at the end of the run (stopping sounds, timers, routines).
function owned.Stop(fn)
  table.insert(owned.stops, fn)
end

-- Stops and destroys everything kept, the latest first; each step is contained, so one that fails
-- does not keep the others alive.
function owned.Dispose()
  local count = #owned.objects
  for i = #owned.stops, 1, -1 do
    local ok, err = pcall(owned.stops[i])
    if not ok then Halvorn.Log.Error("owned: a stop failed: {0}", tostring(err)) end
  end
  for i = #owned.objects, 1, -1 do
    local go = owned.objects[i]
    local ok, err = pcall(function()
      if not IsNull(go) then Engine.Object.Destroy(go) end
    end)
    if not ok then Halvorn.Log.Error("owned: an object could not be destroyed: {0}", tostring(err)) end
  end
  owned.objects, owned.stops = {}, {}
  return count
end

return owned
