-- Which resource version of the sample runs: the one this module was shipped with, beside the
-- installed one the update check recorded; this version also reads the text it brought along.
local Log = require "game/log"

local release = { Version = "1.0.1" }

function release.Start()
  local installed = Halvorn.Version.GetLocalVersion()
  Log.Info("release: the sample runs version {0} (installed {1})", release.Version, installed.String)
  local rm = Halvorn.ResMgr.Instance
  local news = rm:GetText("texts/news"):gsub("%s+$", "")
  rm:ReleaseTextAsset("texts/news")
  Log.Debug("release: news '{0}'", news)
end

return release
