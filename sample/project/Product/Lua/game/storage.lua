-- The storage paths: a packaged file read, a document file written and read back.
local Log = require "game/log"
local ResMgr = Halvorn.ResMgr

local storage = {}

function storage.Start(runs)
  local version = ResMgr.LoadInAppFileBytes("version.txt"):gsub("%s+$", "")
  ResMgr.WriteDocFile("notes/visit.txt", "visit " .. runs .. " with version " .. version)
  local note = ResMgr.LoadFileBytes("notes/visit.txt", true)
  Log.Info("storage: packaged version {0}, document note '{1}'", version, note)
end

return storage
