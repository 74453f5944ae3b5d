-- A small city state: encoded with pb, mirrored as JSON with CJson, decoded back.
local Log = require "game/log"
local pb = require "pb"
local cjson = require "CJson"

local city = {}

function city.Start()
  local descriptors = Halvorn.KResourceModule.LoadSyncFromStreamingAssets("proto/sample.pb")
  assert(descriptors, "the sample's proto descriptors are missing")
  assert(pb.load(descriptors))

  local state = {
    owner = "Halvorn",
    gold = 9007199254740993, -- past a double's exact range: 64-bit integers survive
    buildings = {
      { id = 1, kind = "castle", level = 3 },
      { id = 2, kind = "farm", level = 1 },
    },
    resources = { wood = 120, stone = 45 },
  }
  local bytes = pb.encode("sample.CityState", state)
  local back = pb.decode("sample.CityState", bytes)
  Log.Info("city: {0} buildings, gold {1}, wood {2}, {3} bytes on the wire",
    #back.buildings, back.gold, back.resources.wood, #bytes)

  local json = cjson.encode({ owner = back.owner, castle = back.buildings[1].level })
  local decoded = cjson.decode(json)
  Log.Debug("city: JSON {0} -> owner {1}, castle level {2}", json, decoded.owner, decoded.castle)
end

return city
