-- Where the sample would check for updates: the gate and CDN of its packaged config.json (the
-- development server's, started with halvorn-devserver --gate --gate-port 7801 --cdn FOLDER
-- --cdn-port 7802), and the addresses of a version list there.
local Log = require "game/log"
local GateConfig = Halvorn.GateConfig

local gate = {}

function gate.Start()
  Log.Info("gate: stage {0}, gate {1}, cdn {2}", GateConfig.GetStage(), GateConfig.GateUrl(), GateConfig.HotUpdateUrl())
  local installed = Halvorn.Version.GetInAppVersion()
  Log.Debug("gate: packaged version {0}, list {1}", installed:ToString(),
           Halvorn.GameVersion.VersionListUrlForCdn(GateConfig.HotUpdateUrl()))
end

return gate
