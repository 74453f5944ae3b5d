-- World-map tile predicates the territory texture asks about for every tile it claims.
local M = {}

-- The sample map has no black zone.
function M.IsInBlackZone(x, y) return false end

-- Tiles off the 1200 x 1200 map.
function M.IsOutBorder(x, y) return x < 0 or y < 0 or x >= 1200 or y >= 1200 end

return M
