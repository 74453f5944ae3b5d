-- The city grid: unlocked areas and rectangles, a route around them, and a concave footprint
-- split into convex pieces.
local Log = Halvorn.Log
local V3 = Engine.Vector3

local citygrid = {}

local function cells(route)
  local parts = {}
  for _, p in ipairs(route) do parts[#parts + 1] = string.format("(%d,%d)", p.x, p.y) end
  return table.concat(parts, " ")
end

function citygrid.Start()
  local grid = Halvorn.CityDataManager.New()
  grid:AddUnlockedArea(5, 0, 0)
  grid:AddUnlockedArea(6, 20, 0)
  grid:AddGrid(1, 6, 0, 2, 9, true)   -- a wall with a way round above it
  grid:AddGrid(2, 12, 4, 3, 3, true)  -- a building
  grid:AddGrid(3, 3, 10, 4, 2, false) -- a garden: walkable
  local route = Halvorn.AStar.GetRoute(2, 3, 16, 3, grid, 0.6)
  if route then
    Log.Info("citygrid: route of {0} cells: {1}", #route, cells(route))
  else
    Log.Info("citygrid: no route")
  end
  grid:ResetGrid(1, 6, 0, 2, 20)      -- the wall now closes area 5 off
  Log.Info("citygrid: after the wall grows, a route: {0}", Halvorn.AStar.GetRoute(2, 3, 16, 3, grid, 0.6) ~= nil)

  local footprint = { V3(0, 0, 0), V3(0, 4, 0), V3(2, 4, 0), V3(2, 3, 0), V3(4, 3, 0), V3(4, 4, 0),
                      V3(6, 4, 0), V3(6, 0, 0), V3(4, 0, 0), V3(4, 1, 0), V3(2, 1, 0), V3(2, 0, 0) }
  local pieces = Halvorn.City.PolygonSplit.SplitPolygon(footprint, V3(0, 0, 1))
  local sizes = {}
  for i, piece in ipairs(pieces) do sizes[i] = tostring(#piece) end
  Log.Info("citygrid: footprint of {0} corners split into {1} convex pieces of {2} corners",
    #footprint, #pieces, table.concat(sizes, ", "))
end

return citygrid
