-- The city grid: unlocked areas and rectangles, a route around them, and a concave footprint
-- split into convex pieces.
local Log = require "game/log"
local V3 = Engine.Vector3

local citygrid = {}

local function cells(route)
  local parts = {}
  for _, p in ipairs(route) do parts[#parts + 1] = string.format("(%d,%d)", p.x, p.y) end
  return table.concat(parts, " ")
end

function citygrid.Start()
  citygrid.Route()
  citygrid.Sort()
  citygrid.Assets()
end

function citygrid.Route()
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
  Log.Debug("citygrid: after the wall grows, a route: {0}", Halvorn.AStar.GetRoute(2, 3, 16, 3, grid, 0.6) ~= nil)

  local footprint = { V3(0, 0, 0), V3(0, 4, 0), V3(2, 4, 0), V3(2, 3, 0), V3(4, 3, 0), V3(4, 4, 0),
                      V3(6, 4, 0), V3(6, 0, 0), V3(4, 0, 0), V3(4, 1, 0), V3(2, 1, 0), V3(2, 0, 0) }
  local pieces = Halvorn.City.PolygonSplit.SplitPolygon(footprint, V3(0, 0, 1))
  local sizes = {}
  for i, piece in ipairs(pieces) do sizes[i] = tostring(#piece) end
  Log.Info("citygrid: footprint of {0} corners split into {1} convex pieces of {2} corners",
    #footprint, #pieces, table.concat(sizes, ", "))
end

-- City objects share one sorting order per texture: the first seen gets the next automatic one.
function citygrid.Sort()
  local rm = Halvorn.ResMgr.Instance
  local coin = rm:GetAtlasSprite("atlas/icons", "coin")
  local shield = rm:GetAtlasSprite("atlas/icons", "shield")
  local orders = {}
  for i, sprites in ipairs({ { coin, shield }, { shield }, { coin } }) do
    local building = Engine.GameObject.New("Building" .. i)
    for _, sprite in ipairs(sprites) do
      local part = Engine.GameObject.New("Part")
      part.transform:SetParent(building.transform)
      part:AddComponent("SpriteRenderer").sprite = sprite
    end
    local depth = building:AddComponent("Halvorn.City.DepthForCamera")
    depth:SetOrder(-1)
    local parts = {}
    for k = 0, building.transform.childCount - 1 do
      local r = building.transform:GetChild(k).gameObject:GetComponent("SpriteRenderer")
      parts[#parts + 1] = string.format("%s %d", r.sortingLayerName, r.sortingOrder)
    end
    orders[#orders + 1] = table.concat(parts, " / ")
    Engine.Object.Destroy(building)
  end
  rm:ReleaseSpriteAtlas("atlas/icons", 2)  -- one for each sprite asked for
  Log.Debug("citygrid: sprite orders {0}", table.concat(orders, "; "))
end

-- The city's data assets, read as Lua reads them.
function citygrid.Assets()
  local rm = Halvorn.ResMgr.Instance
  local deco = rm:GetScriptableObject("city/decorate")
  local fly = rm:GetScriptableObject("city/resourcefly")
  local straight = deco.resources[2]
  local line = fly.lines[1]
  local bend = line.path.points[1]:GetPoint(V3(0, 0, 0), V3(100, 0, 0), V3(0, 0, 1))
  rm:ReleaseScriptableObject("city/decorate")
  rm:ReleaseScriptableObject("city/resourcefly")
  Log.Info("citygrid: {0} decorations, left-right has {1} sprites; fly-to waits {2} s, flies at {3} px/s, first bend at {4}",
    #deco.resources, #straight.sprite, string.format("%.2f", line.waitTime), string.format("%.0f", line.path.speed),
    string.format("(%.1f, %.1f)", bend.x, bend.y))
end

return citygrid
