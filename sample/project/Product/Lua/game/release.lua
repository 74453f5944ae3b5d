-- Which resource version of the sample runs: the one this module was shipped with, beside the
-- installed one the update check recorded. A hot update replaces this module (sample/next/).
local Log = require "game/log"

local release = { Version = "1.0.0" }

function release.Start()
  local installed = Halvorn.Version.GetLocalVersion()
  Log.Info("release: the sample runs version {0} (installed {1})", release.Version, installed.String)
end

return release
